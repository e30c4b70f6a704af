// The zoomable image box (see zoomable_image_box.h). Sizes of the image on screen are its rotated size
// (after its recorded orientation) times the zoom, truncated; the box is centred in the content area
// (integer halves) and moved by the offsets.
#include "app/elements/zoomable_image_box.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/uiengine/core/engine.h"
#include "graphics/dib.h"
#include "graphics/exif.h"
#include "graphics/idc.h"
#include "graphics/image_format.h"
#include "waypoints/photo_mark.h"

namespace {

// Wheel steps below and from zoom 1.0, and the double tap's step out.
constexpr double kWheelStepSmall = 0.1;
constexpr double kWheelStepLarge = 0.3;
constexpr float kDoubleTapStep = 0.3f;

int Trunc(double v) {
    if (!(v == v)) return 0;
    return int(std::fmax(-1e9, std::fmin(1e9, v)));
}

bool HasPixels(const TDibIG* bmp) {
    return bmp && bmp->Width() > 0 && std::abs(bmp->Height()) > 0;
}

// Keeps one axis of the box [lo, lo + size) in view of [0, view): an image smaller than the view stays
// inside it; a larger one leaves no empty band at one side while it still covers the other.
void ClampAxis(int lo, int size, int view, int32_t& offset) {
    const int hi = lo + size;
    if (size < view) {
        if (lo < 0) offset = size / 2 - view / 2;
        if (hi > view) offset = view / 2 - size / 2;
    } else {
        if (lo < 0 && hi < view) offset += view - hi;
        if (hi > view && lo > 0) offset -= lo;
    }
}

// Cuts dest to view and src with it in proportion (an unturned image: src maps straight onto dest).
void CutToView(const TRectIG& view, TRectIG& dest, TRectIG& src) {
    const double fx = double(src.right - src.left) / (dest.right - dest.left);
    const double fy = double(src.bottom - src.top) / (dest.bottom - dest.top);
    const TRectIG cut(std::max(dest.left, view.left), std::max(dest.top, view.top), std::min(dest.right, view.right),
                      std::min(dest.bottom, view.bottom));
    if (cut.right <= cut.left || cut.bottom <= cut.top) {
        dest = TRectIG(0, 0, 0, 0);
        return;
    }
    const TRectIG s(src.left + int(std::floor((cut.left - dest.left) * fx)),
                    src.top + int(std::floor((cut.top - dest.top) * fy)),
                    src.left + int(std::ceil((cut.right - dest.left) * fx)),
                    src.top + int(std::ceil((cut.bottom - dest.top) * fy)));
    // The source cut is rounded outward to whole pixels: the destination grows by the same fraction.
    const TRectIG d(dest.left + int(std::lround((s.left - src.left) / fx)),
                    dest.top + int(std::lround((s.top - src.top) / fy)),
                    dest.left + int(std::lround((s.right - src.left) / fx)),
                    dest.top + int(std::lround((s.bottom - src.top) / fy)));
    src = TRectIG(std::max(s.left, src.left), std::max(s.top, src.top), std::min(s.right, src.right),
                  std::min(s.bottom, src.bottom));
    dest = d;
}

} // namespace

TPDAUIEngineElementImageZoomeableBox::TPDAUIEngineElementImageZoomeableBox() {
    typeName = "imagezoomeablebox";
    pack = kAlignStretch;
    align = kAlignStretch;
}

TPDAUIEngineElementImageZoomeableBox::~TPDAUIEngineElementImageZoomeableBox() = default;

uint32_t TPDAUIEngineElementImageZoomeableBox::Now() const {
    return engine ? uint32_t(engine->GetTime()) : 0;
}

int TPDAUIEngineElementImageZoomeableBox::ContentWidth() const {
    return width - 2 * BorderWidth() - padding.leftPixels - padding.rightPixels;
}

int TPDAUIEngineElementImageZoomeableBox::ContentHeight() const {
    return height - 2 * BorderWidth() - padding.topPixels - padding.bottomPixels;
}

TRectIG TPDAUIEngineElementImageZoomeableBox::ImageRectInElement() {
    if (!HasPixels(imageBitmap)) return TRectIG(0, 0, 0, 0);
    const TRectIG rot = imageBitmap->RectRot();
    const int bw = Trunc((rot.right - rot.left) * double(zoom));
    const int bh = Trunc((rot.bottom - rot.top) * double(zoom));
    const int l = BorderWidth() + padding.leftPixels + ContentWidth() / 2 - bw / 2 + offsetX;
    const int t = BorderWidth() + padding.topPixels + ContentHeight() / 2 - bh / 2 + offsetY;
    return TRectIG(l, t, l + bw, t + bh);
}

void TPDAUIEngineElementImageZoomeableBox::ClampView() {
    if (!HasPixels(imageBitmap)) return;
    if (!std::isfinite(zoom)) zoom = 1.0f; // a damaged value never reaches the sizes
    if (zoom > kMaxZoom) zoom = kMaxZoom;
    if (zoom < kMinZoom) zoom = kMinZoom;
    const TRectIG rot = imageBitmap->RectRot();
    const int bw = Trunc((rot.right - rot.left) * double(zoom));
    const int bh = Trunc((rot.bottom - rot.top) * double(zoom));
    const int cw = ContentWidth(), ch = ContentHeight();
    ClampAxis(cw / 2 - bw / 2 + offsetX, bw, cw, offsetX);
    ClampAxis(ch / 2 - bh / 2 + offsetY, bh, ch, offsetY);
    if (!onCommand.IsEmpty()) {
        const DString commandName(onCommand);
        RaiseCommand(commandName.c_str(), 0, 0, true, 0);
    }
}

void TPDAUIEngineElementImageZoomeableBox::ZoomToFit() {
    if (!HasPixels(imageBitmap)) return;
    const TRectIG rot = imageBitmap->RectRot();
    const double rw = rot.right - rot.left, rh = rot.bottom - rot.top;
    if (rw <= 0 || rh <= 0) return;
    double z = ContentWidth() / rw;
    if (rh * z > ContentHeight()) z = ContentHeight() / rh;
    zoom = float(z);
    offsetX = offsetY = 0;
    ClampView();
    RequestRepaint();
}

void TPDAUIEngineElementImageZoomeableBox::ResetZoom() {
    if (!HasPixels(imageBitmap)) return;
    imageBitmap->ReduceImageSizeMax(kMaxImageSide, false);
    zoom = 1.0f;
    offsetX = offsetY = 0;
    ClampView();
    RequestRepaint();
}

void TPDAUIEngineElementImageZoomeableBox::ZoomStep(int direction, int phase) {
    if (phase == kPhasePressed) {
        zoomDirection = direction;
        lastZoomTick = Now();
        RequestRepaint();
        return;
    }
    if (phase == kPhaseReleased) {
        zoomDirection = 0;
        return;
    }
    if (!HasPixels(imageBitmap)) return;
    zoom += float(direction) * kZoomStep;
    ClampView();
    RequestRepaint();
}

void TPDAUIEngineElementImageZoomeableBox::Paint(IDC& dc, int x, int y) {
    if (zoomDirection != 0) {
        const uint32_t now = Now();
        const uint32_t elapsed = now - lastZoomTick;
        lastZoomTick = now;
        zoom = float(double(zoom) + elapsed * kZoomPerMs * zoomDirection);
        ClampView();
        // Held: the next frame continues the zoom.
        RequestRepaint();
    }
    const TRectIG r(x + left, y + top, x + left + width, y + top + height);
    PaintBackground(dc, r, nullptr, true);
    if (!HasPixels(imageBitmap)) return;
    EnsureVisible(0, 0);
    const TRectIG own = ImageRectInElement();
    const TRectIG dest(own.left + x + left, own.top + y + top, own.right + x + left, own.bottom + y + top);
    const int b = BorderWidth();
    const TRectIG content(r.left + b + padding.leftPixels, r.top + b + padding.topPixels,
                          r.right - b - padding.rightPixels, r.bottom - b - padding.bottomPixels);
    if (content.right <= content.left || content.bottom <= content.top) return;
    dc.PushClipRect(content);
    if (dest.right > dest.left && dest.bottom > dest.top) {
        TAdvStetchDIBitsData data;
        data.flags = TAdvStetchDIBitsData::kOrientacion;
        data.alpha = 255;
        TRectIG src(0, 0, imageBitmap->Width(), std::abs(imageBitmap->Height()));
        TRectIG shown = dest;
        // An unturned photo is cut to the content area here: only the visible part is scaled, and the
        // image stays inside the frame on every back end.
        if (imageBitmap->GetOrientation() <= 1) CutToView(content, shown, src);
        // Drawing may convert the bitmap to the screen's depth in place, which drops its EXIF record; the
        // photo keeps it (its orientation and the mark the user sets are kept there).
        std::unique_ptr<TJpegExif> record;
        if (const TJpegExif* own = imageBitmap->GetExif()) {
            record = std::make_unique<TJpegExif>();
            record->Asigna(*own);
        }
        if (shown.right > shown.left && shown.bottom > shown.top && src.right > src.left && src.bottom > src.top)
            dc.StretchDIBits_Adv(shown, src, *imageBitmap, &data);
        if (record && !imageBitmap->GetExif()) imageBitmap->UseThisExif(record.release(), true);
        TFotoMark mark;
        mark.SetImage(imageBitmap);
        mark.Pinta_Marca_Foto(dc, dest);
    }
    imageRect = own;
    dc.PopClipRect();
}

int TPDAUIEngineElementImageZoomeableBox::OnMouseDown(int x, int y, int button, int, int) {
    if (button != 0) return 0;
    lastX = x;
    lastY = y;
    pressed = 1;
    if (markMode && HasPixels(imageBitmap) && RectContainsPoint(imageRect, x, y)) {
        // The photo's own conversion, the one its mark is drawn with, so the mark shows where it was tapped
        // whatever the photo's orientation.
        TFotoMark mark;
        mark.SetImage(imageBitmap);
        TPointIG point;
        if (mark.foto && mark.ScreenToImage(imageRect, TPointIG(x, y), point)) {
            DString error;
            if (!imageBitmap->SetMarkPoint_Exif(point, error) && engine) engine->DebugLog(error.c_str(), 0);
            RequestRepaint();
        }
    }
    return 0;
}

int TPDAUIEngineElementImageZoomeableBox::OnMouseMove(int x, int y, int button, int d, int e) {
    if (!pressed) return TPDAUIEngineElement::OnMouseMove(x, y, button, d, e);
    offsetX += x - lastX;
    offsetY += y - lastY;
    lastX = x;
    lastY = y;
    ClampView();
    RequestRepaint();
    return 1;
}

void TPDAUIEngineElementImageZoomeableBox::OnMouseUp(int, int, int button, bool&) {
    if (button == 0) pressed = 0;
}

int TPDAUIEngineElementImageZoomeableBox::OnMouseWheel(int x, int y, int amount) {
    if (!HasPixels(imageBitmap)) return TPDAUIEngineElement::OnMouseWheel(x, y, amount);
    const double step = zoom < 1.0f ? kWheelStepSmall : kWheelStepLarge;
    zoom = float(double(zoom) + (amount < 0 ? -step : step));
    ClampView();
    RequestRepaint();
    return 1;
}

int TPDAUIEngineElementImageZoomeableBox::OnDoubleClick(int x, int y, int button) {
    if (!HasPixels(imageBitmap)) return TPDAUIEngineElement::OnDoubleClick(x, y, button);
    zoom -= kDoubleTapStep;
    ClampView();
    RequestRepaint();
    return 1;
}
