# The largest data files the game accepts, written for the checks that need them.

# A mono 16-bit 44.1 kHz wave of 16 MiB of samples (32 MiB once mixed in stereo): a quiet hum,
# as a hole of zeros would be silence and prove nothing.
largest_footstep() {
  perl -e 'my $s = pack("s<*", map { int(3000 * sin($_ * 2 * 3.14159265 * 441 / 44100)) } 0 .. 99);
    my $n = 16 << 20;
    print "RIFF", pack("V", 36 + $n), "WAVEfmt ", pack("VvvVVvv", 16, 1, 1, 44100, 88200, 2, 16),
          "data", pack("V", $n), substr($s x ($n / length($s) + 1), 0, $n);' >"$1"
}

# Format 0, one track of note pairs a tenth of a second apart, as many as fit in 16 MiB: four
# million events.
largest_tune() {
  perl -e 'my $pair = "\x00\x90\x3c\x64\x30\x80\x3c\x40"; my $n = int(((16 << 20) - 64) / 8);
    my $track = ($pair x $n) . "\x00\xff\x2f\x00";
    print "MThd", pack("Nnnn", 6, 0, 1, 480);
    print "MTrk", pack("N", length($track)), $track;' >"$1"
}
