#ifndef BANNER_TEXTURE_H
#define BANNER_TEXTURE_H

// A texture made straight from a banner's reduced image held by the banner
// cache: a quick low-resolution banner to show before the full one loads.

#include "core/global.h"
#include "display/RageTexture.h"
#include <memory>

struct RageSurface;

class BannerTexture: public RageTexture
{
public:
	// sBannerPath names the cache's entry; iSourceWidth/Height are the
	// banner's size from the cache index.
	BannerTexture( const RageTextureID &id, const CStdString &sBannerPath, int iSourceWidth, int iSourceHeight );
	~BannerTexture() override;

	void Reload() override;
	void Invalidate() override { m_uTexHandle = 0; }
	unsigned GetTextureHandle() const override { return m_uTexHandle; }

private:
	void Create();
	void Destroy();

	CStdString m_sBannerPath;
	// The image this texture was made from: in mode 2 the last release
	// empties the cache's table while the texture may live on, and a
	// reload (a new display mode) then makes it from this one.
	std::shared_ptr<RageSurface> m_pImage;
	unsigned m_uTexHandle = 0;
};

#endif
