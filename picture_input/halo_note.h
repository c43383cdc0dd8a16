// The note on soft edges blended toward a background that may be a
// transparent key: on a device that skips the key's pixels, such an edge
// shows as a halo of the key's colour. rgb565pack's picture mode and the page
// both say it, from the packer's count of pictures with soft edges
// (PicturePacker::soft_pictures), each adding how to avoid it in its own
// terms (an option, a checkbox).
#ifndef RGB565PACK_PICTURE_INPUT_HALO_NOTE_H_
#define RGB565PACK_PICTURE_INPUT_HALO_NOTE_H_

#include <cstddef>
#include <string>

#include "picture_input/picture_prep.h"

namespace rgb565pack {

// Whether `background` may be a key that the device skips: any colour but the
// default background, which is what one has when one chose no key.
bool MayBeAKey(Rgb background);

// "2 pictures have soft edges, blended toward the background #ff00ff: where
// the device skips that colour as a transparent key, they show a halo of it";
// empty where no halo can show: no picture with soft edges, hard edges, or a
// background that is no key.
std::string HaloNote(size_t soft_pictures, const PrepOptions& options);

// "#rrggbb".
std::string HexColour(Rgb colour);

}  // namespace rgb565pack

#endif  // RGB565PACK_PICTURE_INPUT_HALO_NOTE_H_
