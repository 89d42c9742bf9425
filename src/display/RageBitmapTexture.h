#ifndef RAGE_BITMAP_TEXTURE_H
#define RAGE_BITMAP_TEXTURE_H

// The texture made from an image file.  The constructor reads the image,
// picks the size and pixel format from the identity, the hint words of the
// file name and what the display supports, and hands the pixels to the
// display; only the handle and the sizes are kept.

#include "display/RageTexture.h"

class RageBitmapTexture: public RageTexture
{
public:
	explicit RageBitmapTexture( const RageTextureID &id );
	~RageBitmapTexture() override;

	void Reload() override;
	void Invalidate() override { m_uTexHandle = 0; }
	unsigned GetTextureHandle() const override { return m_uTexHandle; }
	// As chosen at the last load: the format's name with the properties
	// ("FMT_RGB5A1 opaque stretch").
	const CStdString &GetProperties() const { return m_sProperties; }

private:
	void Create();

	unsigned m_uTexHandle = 0; // 0: none
	CStdString m_sProperties;
};

#endif
