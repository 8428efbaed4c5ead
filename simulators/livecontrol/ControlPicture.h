#ifndef VESKAR_LIVECONTROL_CONTROLPICTURE_H
#define VESKAR_LIVECONTROL_CONTROLPICTURE_H

#include <windows.h>

#include <ocidl.h>
#include <olectl.h>

// What the control's window shows: while the camera runs, the sample face swaying a little in
// front of a wall, a frame round the face with a sweeping line while detection runs, a blinking
// recording light and the control's name; a dark area otherwise.
class ControlPicture
{
public:
    ControlPicture();
    ~ControlPicture();
    ControlPicture(const ControlPicture &) = delete;
    ControlPicture &operator=(const ControlPicture &) = delete;

    // Draws into `dc` over `area`; `ms` is the time since the camera started.
    void paint(HDC dc, const RECT &area, bool running, bool detecting, DWORD ms);

private:
    void paintScene(HDC dc, const RECT &area, bool detecting, DWORD ms);

    IPicture *face = nullptr;
};

#endif // VESKAR_LIVECONTROL_CONTROLPICTURE_H
