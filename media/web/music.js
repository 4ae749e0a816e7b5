// The page's side of the music player (media/MusicSynthWeb.cpp): FluidSynth itself, compiled to
// WebAssembly by js-synthesizer, plays the game's tune with the soundfont the desktop finds,
// in an AudioWorklet off the page's main thread. Like the desktop's, it never reports failures:
// without a synthesizer or soundfont the game is just silent.
'use strict';

function VelmoraMusic(audio, master) {
  const SoundFont = 'TimGM6mb.sf2';
  const tunes = new Map();
  let nextNumber = 1;
  let wanted = null;    // {number, plays} the game asked for, or null after Stop
  let started = null;   // the number of the tune the synthesizer was last started on
  let synth = null;     // a promise of the ready synthesizer (prepare)
  let queue = Promise.resolve();
  // Stop silences from the next rendered block; a new play opens it again.
  const gate = audio.createGain();
  gate.connect(master);

  function script(src) {
    return new Promise((resolve, reject) => {
      const tag = document.createElement('script');
      tag.src = src;
      tag.onload = resolve;
      tag.onerror = reject;
      document.head.appendChild(tag);
    });
  }

  async function makeSynth() {
    const font = fetch(SoundFont).then((response) => {
      if (!response.ok) throw new Error(SoundFont + ': ' + response.status);
      return response.arrayBuffer();
    });
    // Awaited below; until then a failed fetch must not count as an unhandled rejection.
    font.catch(() => {});
    await script('js-synthesizer.min.js');
    await audio.audioWorklet.addModule('libfluidsynth-2.4.6.js');
    await audio.audioWorklet.addModule('js-synthesizer.worklet.min.js');
    const made = new JSSynth.AudioWorkletNodeSynthesizer();
    made.init(audio.sampleRate);
    made.createAudioNode(audio).connect(gate);
    await made.loadSFont(await font);
    return made;
  }

  function prepare() {
    if (synth) return;
    synth = makeSynth();
    synth.catch(() => {});
    settle();
  }

  // Brings the synthesizer to what the game asked for last; one change at a time.
  function settle() {
    queue = queue.then(async () => {
      if (!synth) return;
      const s = await synth;
      const want = wanted;
      if (!want) {
        if (started !== null) {
          s.stopPlayer();
          s.midiAllSoundsOff();
          started = null;
        }
        return;
      }
      if (started === want.number) return;
      s.stopPlayer();
      await s.resetPlayer();
      await s.addSMFDataToPlayer(tunes.get(want.number).slice().buffer);
      s.setPlayerLoop(want.plays);
      gate.gain.value = 1;
      await s.playPlayer();
      started = want.number;
    }).catch(() => {});
  }

  return {
    // Everything the synthesizer plays passes here on its way to the master.
    output: gate,
    load(bytes) {
      const number = nextNumber++;
      tunes.set(number, bytes);
      return number;
    },
    free(number) {
      tunes.delete(number);
      if (wanted && wanted.number === number) this.stop();
    },
    play(number, plays) {
      if (!tunes.has(number)) return 0;
      wanted = {number, plays};
      // A new start of the same tune plays it from its beginning.
      started = null;
      settle();
      return 1;
    },
    // Whether a tune was asked for and not stopped since; the page does not say when its plays end.
    playing() {
      return wanted ? 1 : 0;
    },
    stop() {
      wanted = null;
      gate.gain.value = 0;
      settle();
    },
    // The first click, tap or key: the audio context runs from now on, and only now is the
    // synthesizer with its soundfont (six times the rest of the page) fetched; the tune starts
    // when it is in.
    start() {
      prepare();
      settle();
    },
  };
}
