// Image adapters over images of the image library: implementations of plugin's image
// exchange interfaces, used by the filter tool inside plugin and, built once more against
// the DLL's interface classes, by the paint program's filter command. One adapter stands
// for one image of one part, so image and part numbers are not looked at; every slot
// answers 0 for success and 1 for failure.
#pragma once

#include <windows.h>

#include "plugin.h"
#include "qdwa.h"
#include "win/image_ref.h"
#include "win/pixel_access.h"

// What an adapter keeps of its one image: a reference, an accessor, its description.
struct AdapterImage {
    win::ImageRef image;
    win::PixelAccess access;
    int kind = 0;
    int width = 0;
    int height = 0;
    int dpiX = 0, dpiY = 0;
    int bytesPerRow = 0;
    RGBQUAD palette[256] = {};

    // The row's bytes (rows bottom-up), null for a row outside the image or no accessor.
    BYTE* Row(int row) const { return win::SafeGetRow(row, access.get()); }
};

// The result receiver. It keeps what it is told and makes its image at the first row it
// receives.
class CHostReadWA : public CAbstractReadWA_Ex {
public:
    CHostReadWA() = default;
    ~CHostReadWA() override = default;
    CHostReadWA(const CHostReadWA&) = delete;
    CHostReadWA& operator=(const CHostReadWA&) = delete;

    int SetImageCount(int count) override;
    int SetPartCount(int image, int count) override;
    int SetSize(int image, int part, int width, int height) override;
    int SetKind(int image, int part, int kind) override;
    int SetPalette(int image, int part, const RGBQUAD* palette, int count) override;
    int SetResolution(int image, int part, int dpiX, int dpiY) override;
    int PutRow(int image, int part, int row, const BYTE* bytes) override;
    int PutRowPart(int image, int part, int firstPixel, int row, const BYTE* bytes, int count, short firstChannel,
                   short lastChannel) override;
    int GetRowPointer(int image, int part, int row, BYTE** rowBytes) override;

    // The result so far (no reference), null before the first row.
    WA* image() const { return m_image.image.get(); }

private:
    // The image of the kept kind, size and palette with its write accessor; false when
    // either cannot be had.
    bool MakeImage();

    AdapterImage m_image;
    int m_paletteCount = 0;
};

// A supplier of one image (the source image, the selection mask).
class CHostWriteWA : public CAbstractWriteWA_Ex {
public:
    CHostWriteWA() = default;
    ~CHostWriteWA() override = default;
    CHostWriteWA(const CHostWriteWA&) = delete;
    CHostWriteWA& operator=(const CHostWriteWA&) = delete;

    // Serves `image` with a reference of its own; 1 for no image or no accessor.
    int SetImage(WA* image);

    int GetImageCount(int* count) override;
    int GetPartCount(int image, int* count) override;
    int GetSize(int image, int part, int* width, int* height) override;
    int GetKind(int image, int part, int* kind) override;
    int GetPalette(int image, int part, RGBQUAD* palette) override;
    int GetResolution(int image, int part, int* dpiX, int* dpiY) override;
    int CopyRow(int image, int part, int row, BYTE* bytes) override;
    int GetRowPointer(int image, int part, int row, BYTE** rowBytes) override;

    WA* image() const { return m_image.image.get(); }

private:
    bool Served() const { return m_image.image && m_image.access; }
    int PaletteEntries() const;

    AdapterImage m_image;
};
