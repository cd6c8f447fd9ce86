#pragma once

#include "base/platform/dbcommon/UUID.h"

#include <memory>

// Drawn by the window layer; this layer only carries it.
class CBitmap;

// One icon of an archive file: the file's UUID and the bitmap drawn for it. Whoever
// draws the bitmap hands over its deleter with it, so the record can free a bitmap
// without knowing the window layer.
struct SUUIDAndBitmap
{
    using BitmapDeleter = void (*)(CBitmap*);
    using BitmapPtr = std::unique_ptr<CBitmap, BitmapDeleter>;

    SUUIDAndBitmap() = default;
    SUUIDAndBitmap(const CUUID& uuid, CBitmap* pBitmap, BitmapDeleter deleter)
        : m_Uuid(uuid), m_pBitmap(pBitmap, deleter)
    {
    }

    CUUID m_Uuid;
    BitmapPtr m_pBitmap{nullptr, nullptr};
};
