/*
 * Composes the warning from the caller's count and options: MayBeAKey helps decide whether it
 * applies, and HexColour spells the background.
 */
#include "picture_input/halo_note.h"

#include <cstdio>

namespace rgb565pack {

bool MayBeAKey(Rgb background) { return background != kDefaultBackground; }

std::string HaloNote(size_t soft_pictures, const PrepOptions& options) {
  // Any threshold other than 0 counts as hard edges and silences the note.
  if (soft_pictures == 0 || options.hard_edge_threshold != 0 || !MayBeAKey(options.background)) {
    return "";
  }
  return std::to_string(soft_pictures) + (soft_pictures == 1 ? " picture has" : " pictures have") +
         " soft edges, blended toward the background " + HexColour(options.background) +
         ": where the device skips that colour as a transparent key, they show a halo of it";
}

std::string HexColour(Rgb colour) {
  // Room for "#", two digits a channel and the terminating null: 255, 0, 255 gives "#ff00ff".
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return text;
}

}  // namespace rgb565pack
