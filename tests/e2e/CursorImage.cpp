// Used by the end-to-end checks: the X pointer's picture as the screen shows it now, which no
// screenshot holds. Writes it to the file named by the one argument as a PAM image (RGBA,
// straight alpha) and prints "WIDTH HEIGHT HOTX HOTY" on stdout.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
struct TDisplayClose {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
struct TImageFree {
  void operator()(XFixesCursorImage* image) const { XFree(image); }
};
struct TFileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.pam\n", argv[0]);
    return 2;
  }
  const std::unique_ptr<Display, TDisplayClose> display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  int events = 0, errors = 0;
  if (!XFixesQueryExtension(display.get(), &events, &errors)) {
    std::fprintf(stderr, "the X server has no XFIXES\n");
    return 1;
  }
  const std::unique_ptr<XFixesCursorImage, TImageFree> image(XFixesGetCursorImage(display.get()));
  if (!image) {
    std::fprintf(stderr, "no pointer image\n");
    return 1;
  }
  // Each pixel is premultiplied ARGB in the low 32 bits of an unsigned long.
  const std::size_t count = std::size_t{image->width} * image->height;
  std::vector<unsigned char> rgba(count * 4);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned long argb = image->pixels[i];
    const unsigned alpha = (argb >> 24) & 0xFF;
    for (int channel = 0; channel < 3; ++channel) {
      const unsigned value = (argb >> (16 - 8 * channel)) & 0xFF;
      rgba[i * 4 + channel] = static_cast<unsigned char>(alpha == 0 ? 0 : std::min((value * 255 + alpha / 2) / alpha, 255u));
    }
    rgba[i * 4 + 3] = static_cast<unsigned char>(alpha);
  }
  const std::unique_ptr<std::FILE, TFileClose> out(std::fopen(argv[1], "wb"));
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out.get(), "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", image->width,
               image->height);
  if (std::fwrite(rgba.data(), 1, rgba.size(), out.get()) != rgba.size()) {
    std::perror(argv[1]);
    return 1;
  }
  std::printf("%d %d %d %d\n", image->width, image->height, image->xhot, image->yhot);
  return 0;
}
