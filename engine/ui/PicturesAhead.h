// Pictures of a canvas subtree asked for ahead, at the size each is drawn with the subtree as it
// stands: a dialog about to grow from nothing to its rest asks for its rest, so that each picture
// is made once, off the frame, instead of at every step of the growth.
#pragma once

namespace Engine {

class GameObject;

void AskPicturesAhead(GameObject& root);

}  // namespace Engine
