// skyecholog-cli view: draws a WAV file's oscillogram or spectrogram as the window shows it,
// writes it as PNG and prints the three label texts.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/command_registry.h"
#include "cli/option_once.h"
#include "common/safe_file.h"
#include "platform/surface_png.h"
#include "viewer/wave_view.h"

namespace {

using sky::ViewMode;
using sky::WaveReadResult;

// Shown in main's command list and again at the end of the message about a missing argument.
constexpr std::string_view kUsage =
    "FILE.wav --mode oscillogram|spectrogram [--fill] [--contrast N] [--width W] --png OUT.png";

// The limits and defaults are written out by hand here, while the parser takes its width limit
// from kSpectrogramColumns and the defaults from RunView's variables: change them together.
constexpr char kHelp[] =
    "usage: skyecholog-cli view FILE.wav --mode oscillogram|spectrogram [--fill] [--contrast N]\n"
    "                           [--width W] --png OUT.png\n"
    "\n"
    "Draws an event's WAV file (mono, 8 bits or 11025, 22050 or 44100 Hz) as the signal view\n"
    "does, 157 pixels high, writes it to OUT.png and prints the view's three labels.\n"
    "  --mode MODE    oscillogram or spectrogram\n"
    "  --fill         fill the oscillogram\n"
    "  --contrast N   contrast of the spectrogram, 1..99 (default 10)\n"
    "  --width W      width in pixels, 1..613 (default 399)\n"
    "  --png OUT.png  the picture to write; a file that cannot be shown writes none\n";

// The whole text must be the number: for "12px" the conversion stops at 'p', short of the end, and
// the answer is false. A number out of range is refused only after it was stored, so 150 for the
// contrast leaves 150 in value; the callers give up on false and never use it.
bool ParseInt(const char* text, int low, int high, int& value) {
  const std::string_view s = text;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size() && value >= low && value <= high;
}

// Why a file that exists could not be opened: the system's reason, or that it is no regular file.
std::string OpenFailure(const std::string& file) {
  std::string reason;
  // Opened a second time only to learn the reason, since the view's outcome carries none.
  const int fd = sky::OpenRegularFile(file, &reason);
  if (fd < 0) return reason;
  ::close(fd);
  // This attempt succeeded where the view's did not, so there is no system error to quote.
  return file + ": cannot be opened";
}

// Gives back status 2 for the caller to return; RunView uses 1 for a file that cannot be shown or
// a picture that cannot be written.
int Fail(const std::string& message) {
  std::fprintf(stderr, "skyecholog-cli view: %s\n", message.c_str());
  return 2;
}

// Reads the options, lets the view load the file, paints it into a surface and encodes that in
// memory. The file named by --png is touched last, so a failure at an earlier step leaves an older
// picture there as it was.
int RunView(int argc, char** argv) {
  std::string file;
  std::string png;
  ViewMode mode = ViewMode::kNone;
  bool fill = false;
  int contrast = 10;
  int width = 399;
  // Holds views into argv, which outlives the loop, so nothing is copied.
  std::vector<std::string_view> given;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option that needs a value but comes last matches none of its branches and ends in the
    // final else: a closing "--png" is reported as an unexpected argument.
    const bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (arg.starts_with("--") && sky::GivenBefore(given, arg)) {
      // GivenBefore also notes the option, so it must be asked once per option. Values are skipped
      // by the ++i below and so are not counted: in "--png --fill" the second word is a file name.
      return Fail("option " + std::string(arg) + " given twice");
    } else if (arg == "--fill") {
      fill = true;
    } else if (arg == "--mode" && has_value) {
      const std::string_view m = argv[++i];
      if (m == "oscillogram") {
        mode = ViewMode::kOscillogram;
      } else if (m == "spectrogram") {
        mode = ViewMode::kSpectrogram;
      } else {
        return Fail("--mode must be oscillogram or spectrogram, not '" + std::string(m) + "'");
      }
    } else if (arg == "--contrast" && has_value) {
      if (!ParseInt(argv[++i], 1, 99, contrast)) return Fail("--contrast must be 1 to 99");
    } else if (arg == "--width" && has_value) {
      // The limit holds for both modes, since --mode may still follow on the command line.
      if (!ParseInt(argv[++i], 1, sky::kSpectrogramColumns, width)) {
        return Fail("--width must be 1 to " + std::to_string(sky::kSpectrogramColumns));
      }
    } else if (arg == "--png" && has_value) {
      png = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && file.empty()) {
      // Taken once: a second bare name finds file filled and is refused below.
      file = arg;
    } else {
      return Fail("unexpected argument '" + std::string(arg) + "'");
    }
  }
  // Names the first thing missing, in this order. kNone can only mean that --mode was not given,
  // as the parser stores nothing but the two real modes.
  const char* missing = file.empty()              ? "no WAV file given"
                        : mode == ViewMode::kNone ? "--mode is required"
                        : png.empty()             ? "--png is required"
                                                  : nullptr;
  if (missing) return Fail(std::string(missing) + "; usage: view " + std::string(kUsage));

  sky::WaveView view;
  view.SetViewMode(mode);
  view.SetFillMode(fill);
  view.SetContrast(contrast);
  const WaveReadResult outcome = view.FileView(file, width, sky::kViewHeight);
  // Ends without the labels and with status 2; the other refusals below print the labels and
  // return 1.
  if (outcome == WaveReadResult::kNoFile) return Fail("no file " + file);
  if (outcome != WaveReadResult::kAccepted) {
    // The labels say what the window would say; a blank picture is of no use, and the file
    // named by --png may hold an earlier one.
    std::printf("%s\n%s\n%s\n", view.LabelName().c_str(), view.LabelTime().c_str(),
                view.LabelFormat().c_str());
    // Only a failed opening has a system reason to look up; what is left is put down to the
    // format.
    const std::string reason = outcome == WaveReadResult::kOpenFailed
                                   ? OpenFailure(file)
                                   : file +
                                         ": not a mono WAV file of 8 bits or at 11025, "
                                         "22050 or 44100 Hz";
    std::fprintf(stderr, "skyecholog-cli view: %s; %s was not written\n", reason.c_str(),
                 png.c_str());
    return 1;
  }

  // The same width and height as given to FileView above; keep the two in step.
  sky::PixelSurface surface(width, sky::kViewHeight);
  view.PaintView(surface);
  // Written as every other file is, so that a FIFO or a device at png is refused, not written.
  std::string bytes, reason;
  // Encoded in full before the file is touched.
  if (!sky::EncodePng(surface, bytes)) return Fail(png + ": the picture could not be encoded");
  if (!sky::WriteFileReplacing(png, bytes, &reason)) {
    std::fprintf(stderr, "skyecholog-cli view: %s\n", reason.c_str());
    return 1;
  }
  // The labels come out for a refused file too, so a script must tell success by the exit status,
  // not by this output.
  std::printf("%s\n%s\n%s\n", view.LabelName().c_str(), view.LabelTime().c_str(),
              view.LabelFormat().c_str());
  return 0;
}

// Its constructor runs before main, which finds the command by this name and calls RunView with
// argv[0] set to it.
const sky::CommandRegistrar kRegistrar{{"view", kUsage, RunView}};

}  // namespace
