#include "base/platform/imaging/ImageImporter.h"

CImageImporter::CImageImporter(CKezDbI* connection, unsigned long flags, unsigned long quality)
    : CImporterBase(connection), m_flags(flags), m_quality(quality)
{
}

CImageImporter::~CImageImporter() = default;

bool CImageImporter::Import(const char*, bool, const CCRC64*, const CUUID&, CUUID*)
{
    SetLastError("The image import is not available in this version.");
    return false;
}

CImageImporter::ECompressError CImageImporter::Compress(CVDBFile&, unsigned long)
{
    return eUnknownFileType;
}

unsigned short CImageImporter::IsCompressedImage(const CUUID&, std::uint32_t*)
{
    return kNotAnImage;
}

bool CImageImporter::OnReplaceExisting(const char*, const CUUID&)
{
    return false;
}

bool CImageImporter::OnReduceDepth(const char*, int)
{
    return true;
}

bool CImageImporter::OnContinue(std::uint32_t, std::uint32_t)
{
    return true;
}

void CImageImporter::OnImported(const CUUID&, const char*) {}
