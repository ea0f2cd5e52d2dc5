// The picker controls of the filter dialogs, plain window classes placed in dialog
// templates: the dial QdSfAngleClass (interactive in the distortion module, display-only in
// the art module), the stroke field QdSfStrAngleClass and the brush picture QdSfDIBCtl.
// A dialog that uses one registers its class when constructed and unregisters it when
// destroyed, with the module's instance.
#pragma once

#include <windows.h>

namespace qdf {

#define QDF_ANGLE_CLASS "QdSfAngleClass"
#define QDF_STRANGLE_CLASS "QdSfStrAngleClass"
#define QDF_DIBCTL_CLASS "QdSfDIBCtl"

enum : UINT {
    kDialGetAngle = WM_USER,        // the distortion dial: the public angle (0 up, clockwise)
    kDialSetAngle = WM_USER + 10,   // lParam: public angle - 90; repainted at once
    kPickerSetAngle = WM_USER + 101,  // art module's pickers: lParam = angle
    kDibSetBitmap = WM_USER + 102,    // lParam: a packed bitmap in global memory, owned from then on
};

// Registration results are booleans; a class another module of the process registered
// first under the same name is registered again as the module's own.
BOOL RegisterAngleClass(HINSTANCE module, bool interactive);
void UnregisterAngleClass(HINSTANCE module);
BOOL RegisterStrAngleClass(HINSTANCE module);
void UnregisterStrAngleClass(HINSTANCE module);
BOOL RegisterDibCtlClass(HINSTANCE module);
void UnregisterDibCtlClass(HINSTANCE module);

// Registers the class for a dialog's lifetime.
class PickerClassScope {
public:
    enum Kind { DistortionDial, ArtDial, StrokeField, BrushPicture };
    PickerClassScope(Kind kind, HINSTANCE module);
    ~PickerClassScope();
    PickerClassScope(const PickerClassScope&) = delete;
    PickerClassScope& operator=(const PickerClassScope&) = delete;

private:
    Kind kind_;
    HINSTANCE module_;
};

}  // namespace qdf
