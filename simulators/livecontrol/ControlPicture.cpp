/*
 * Paints the control's view as a moving scene computed entirely from the millisecond clock passed
 * in, so no animation state is kept between calls. The constructor decodes the portrait once;
 * paint then composes each frame in a memory bitmap and copies it to the target. While running,
 * the layers go from back to front: wall, portrait, detection frame, recording light and caption.
 */
#include "ControlPicture.h"

#include "ControlImage.h"

#include <cmath>

namespace {

const wchar_t caption[] = L"CommonLiveDetect \x00b7 Veskar substitute control";

// The sample face decoded by OLE's picture loader, as a camera frame would come.
IPicture *loadFace()
{
    // Returns null when a step fails; the scene is then painted without a portrait. The caller
    // owns the returned reference.
    const std::string bytes = controlImage::sampleFace();
    // CreateStreamOnHGlobal needs movable memory, which has to be locked to get an address for the
    // copy.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!memory)
        return nullptr;
    CopyMemory(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    IStream *stream = nullptr;
    // TRUE hands the memory to the stream, which frees it on its last Release; only when no stream
    // was made must it be freed here.
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        GlobalFree(memory);
        return nullptr;
    }
    IPicture *picture = nullptr;
    if (FAILED(OleLoadPicture(
            stream, static_cast<LONG>(bytes.size()), FALSE, IID_IPicture, (void **)&picture)))
        picture = nullptr;
    stream->Release();
    return picture;
}

void fillWall(HDC dc, const RECT &area)
{
    const int bands = 32;
    const int height = area.bottom - area.top;
    for (int band = 0; band < bands; ++band) {
        // Blends from the top colour towards the bottom one in whole steps: at band 16 of 32 red
        // is 205 - 55 * 16 / 32 = 178.
        const int r = 205 - (205 - 150) * band / bands;
        const int g = 217 - (217 - 166) * band / bands;
        const int b = 231 - (231 - 191) * band / bands;
        // Each strip ends where the next begins, by the same formula, so rounding leaves no gaps:
        // a height of 100 gives 0 to 3, 3 to 6, 6 to 9.
        RECT strip = { area.left, area.top + height * band / bands, area.right,
            area.top + height * (band + 1) / bands };
        HBRUSH brush = CreateSolidBrush(RGB(r, g, b));
        FillRect(dc, &strip, brush);
        DeleteObject(brush);
    }
}

void drawDetectionFrame(HDC dc, const RECT &face, DWORD ms)
{
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(254, 198, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The null brush keeps the rectangle's inside unfilled, so the face stays visible.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, face.left, face.top, face.right, face.bottom, 20, 20);
    // Swings between 0 and 1, moving the scan line down and up the box about every 2.1 seconds; at
    // 0 ms it stands in the middle.
    const double phase = 0.5 + 0.5 * std::sin(ms / 1000.0 * 3.0);
    const int y = face.top + static_cast<int>(phase * (face.bottom - face.top));
    MoveToEx(dc, face.left + 8, y, nullptr);
    LineTo(dc, face.right - 8, y);
    // The old objects go back first, because a pen still selected into a device context cannot be
    // deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void drawRecordingLight(HDC dc, const RECT &area, DWORD ms)
{
    // Lit for the first 600 ms of each second, dark for the other 400.
    if (ms % 1000 >= 600)
        return;
    HBRUSH brush = CreateSolidBrush(RGB(220, 40, 40));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, area.left + 20, area.top + 28, area.left + 37, area.top + 45);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

void drawCaption(HDC dc, const RECT &area)
{
    // A negative height asks for the character height, without the internal leading.
    HFONT font = CreateFontW(-16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Arial");
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT strip = { area.left, area.bottom - 30, area.right, area.bottom };
    HBRUSH brush = CreateSolidBrush(RGB(43, 44, 48));
    FillRect(dc, &strip, brush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    strip.left += 12;
    DrawTextW(dc, caption, -1, &strip, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

} // namespace

ControlPicture::ControlPicture()
    : face(loadFace())
{
}

ControlPicture::~ControlPicture()
{
    if (face)
        face->Release();
}

// Drawn off screen first, so the moving picture does not flicker.
void ControlPicture::paint(HDC dc, const RECT &area, bool running, bool detecting, DWORD ms)
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    // An empty area has nothing to show and would give no usable bitmap.
    if (width <= 0 || height <= 0)
        return;
    HDC buffer = CreateCompatibleDC(dc);
    // Made from dc, not buffer: a new memory context holds a monochrome bitmap, and one compatible
    // with it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ oldBitmap = SelectObject(buffer, bitmap);
    const RECT local = { 0, 0, width, height };
    if (running) {
        paintScene(buffer, local, detecting, ms);
    } else {
        HBRUSH dark = CreateSolidBrush(RGB(18, 19, 22));
        FillRect(buffer, &local, dark);
        DeleteObject(dark);
    }
    BitBlt(dc, area.left, area.top, width, height, buffer, 0, 0, SRCCOPY);
    // The bitmap must be out of the context before it is deleted.
    SelectObject(buffer, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(buffer);
}

void ControlPicture::paintScene(HDC dc, const RECT &area, bool detecting, DWORD ms)
{
    fillWall(dc, area);
    const double t = ms / 1000.0;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    // The portrait's sheet (3 by 4), a little taller than the view, its head in the upper half.
    const int sheetHeight = height * 127 / 100;
    const int sheetWidth = sheetHeight * 3 / 4;
    // The sheet is centred and sways up to 18 pixels sideways and 6 up and down at different
    // rates. In a view of 320 by 240 it measures 228 by 304, with left around 46 and top around
    // -30, so its lower edge stays below the view.
    const int left = (width - sheetWidth) / 2 + static_cast<int>(18 * std::sin(t * 1.3));
    const int top = -height / 8 + static_cast<int>(6 * std::sin(t * 2.1));
    if (face) {
        OLE_XSIZE_HIMETRIC sourceWidth = 0;
        OLE_YSIZE_HIMETRIC sourceHeight = 0;
        face->get_Width(&sourceWidth);
        face->get_Height(&sourceHeight);
        // The source starts at its full height with a negative extent because OLE pictures measure
        // upwards from the bottom; otherwise the portrait would be upside down.
        face->Render(dc, left, top, sheetWidth, sheetHeight, 0, sourceHeight, sourceWidth,
            -sourceHeight, nullptr);
    }
    if (detecting) {
        // Taken as shares of the sheet, so the box follows the sway: on a sheet of 228 by 304 it
        // spans 61 to 166 across and 82 to 206 down.
        const RECT faceBox = { left + sheetWidth * 27 / 100, top + sheetHeight * 27 / 100,
            left + sheetWidth * 73 / 100, top + sheetHeight * 68 / 100 };
        drawDetectionFrame(dc, faceBox, ms);
    }
    // Drawn after the portrait, which would otherwise cover the light and the caption.
    drawRecordingLight(dc, area, ms);
    drawCaption(dc, area);
}
