// The pictures of the push-down buttons and the menu items, drawn here as vector shapes (no
// image files): each is a small QIcon at the size it is shown.
#pragma once

#include <QIcon>

namespace sky {

enum class Picture {
  Record,        // a red dot
  Stop,          // a dark square
  PlayContinue,  // two triangles: play on through the table
  NewTable,      // a blank sheet
  LoadTable,     // an open folder
  SaveTable,     // a floppy disk
  DeleteEvent,   // a red cross
  Report,        // a sheet with lines
  SoundOptions,  // a loudspeaker
  ViewOptions,   // a wave on a screen
  Chart,         // three bars
  SaveSettings,  // a disk with a check mark
  About,         // an "i" in a circle
  Mixer,         // two level sliders
  WebPage,       // a globe
};

// side: the height in pixels the picture is drawn for.
QIcon PictureIcon(Picture picture, int side = 16);

}  // namespace sky
