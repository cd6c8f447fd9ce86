#pragma once

#include "base/abstractdata/Bitmap32.h"
#include "base/platform/dbcommon/UUID.h"

#include <memory>

// Drawn by the window layer; this layer only carries it.
class CBitmap;

// One icon of an archive file: the file's UUID and the bitmap drawn for it, either as a
// window-layer bitmap (whoever draws it hands over its deleter with it, so the record can
// free it without knowing the window layer) or as a plain image composed below that layer.
struct SUUIDAndBitmap
{
    using BitmapDeleter = void (*)(CBitmap*);
    using BitmapPtr = std::unique_ptr<CBitmap, BitmapDeleter>;

    SUUIDAndBitmap() = default;
    SUUIDAndBitmap(const CUUID& uuid, CBitmap* pBitmap, BitmapDeleter deleter)
        : m_Uuid(uuid), m_pBitmap(pBitmap, deleter)
    {
    }
    SUUIDAndBitmap(const CUUID& uuid, CVBitmap32 image) : m_Uuid(uuid), m_Image(std::move(image)) {}

    CUUID m_Uuid;
    BitmapPtr m_pBitmap{nullptr, nullptr};
    CVBitmap32 m_Image; // used when m_pBitmap is null
};
