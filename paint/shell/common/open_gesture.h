// A gesture that stays open between messages (a curve between its two drags, a polygon
// across clicks, a text being typed, a lifted fragment, a clone stroke) keeps pixel access
// to its document's live image. Whatever replaces or releases that image, or runs a
// document command on it, first closes such a gesture through this one slot: the tool
// finishes or drops the gesture and closes its accessors, leaving the image as it is.
//
// There is one slot for the program: only the current tool can have a gesture open.
#pragma once

// `abort` is called once with `owner` when the gesture has to end; the slot is empty again
// before the call. Opening replaces a gesture still registered (without aborting it).
using AbortGestureFn = void (*)(void* owner);
void OpenGesture(void* owner, const void* image, AbortGestureFn abort);
// The owner ended its gesture itself (also called from its destructor); no call-back.
void CloseGesture(void* owner);
// Ends the open gesture on `image` (null: on any image); nothing when none is open.
void AbortOpenGesture(const void* image);
// True while `owner` has a gesture registered.
bool IsGestureOpen(const void* owner);
