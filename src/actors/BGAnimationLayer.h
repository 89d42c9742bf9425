#ifndef BG_ANIMATION_LAYER_H
#define BG_ANIMATION_LAYER_H

// One layer of a background animation: a picture or movie, a field of
// drifting particles, or a wall of scrolling tiles. Built from a "Layer"
// section of "BGAnimation.ini" or from a loose file whose name carries
// effect words ("snow_particlesfloatdown.png"); every update then moves the
// layer's children by its type's rule. The files come with downloaded songs
// and themes, so counts and sizes they imply are held to limits.

#include "actors/ActorFrame.h"
#include "core/RageTypes.h"
#include <vector>

struct RageTextureID;

class BGAnimationLayer: public ActorFrame
{
public:
	enum Type { TYPE_SPRITE, TYPE_PARTICLES, TYPE_TILES };

	explicit BGAnimationLayer( bool bGeneric );
	~BGAnimationLayer() override;

	void LoadFromIni( const CStdString &sDir, const XmlNode *pNode );
	void LoadFromFile( const CStdString &sPath );

	bool EarlyAbortDraw() const override;
	void UpdateInternal( float fDeltaTime ) override;

	Type GetType() const { return m_Type; }
	float GetTexCoordVelocityX() const { return m_fTexCoordVelocityX; }
	float GetTexCoordVelocityY() const { return m_fTexCoordVelocityY; }
	const std::vector<RageVector3> &GetParticleVelocities() const { return m_vParticleVelocity; }
	bool GetParticlesBounce() const { return m_bParticlesBounce; }
	int GetNumTilesWide() const { return m_iNumTilesWide; }
	int GetNumTilesHigh() const { return m_iNumTilesHigh; }
	float GetTilesSpacingX() const { return m_fTilesSpacingX; }
	float GetTilesSpacingY() const { return m_fTilesSpacingY; }
	float GetTileVelocityX() const { return m_fTileVelocityX; }
	float GetTileVelocityY() const { return m_fTileVelocityY; }

	// Limits on what a "BGAnimation.ini" may ask for, so that a downloaded
	// file cannot make the engine allocate or draw without bound.
	static constexpr int MAX_PARTICLES = 1000;
	static constexpr int MAX_TILES_WIDE = 50;
	static constexpr int MAX_TILES_HIGH = 50;

private:
	void Init();
	void Warn( const CStdString &sText );
	// The unzoomed size of the image, at least 1 x 1.
	static void GetImageSize( const RageTextureID &id, float &fWidthOut, float &fHeightOut );
	void SetRandomStates();
	void UpdateParticles( float fDelta );
	void UpdateTiles();

	Type m_Type = TYPE_SPRITE;
	bool m_bGeneric;
	CStdString m_sDrawCond;
	std::vector<RageVector3> m_vParticleVelocity;
	float m_fTexCoordVelocityX = 0, m_fTexCoordVelocityY = 0;
	bool m_bParticlesBounce = false;
	int m_iNumTilesWide = -1, m_iNumTilesHigh = -1;
	float m_fTilesStartX = 0, m_fTilesStartY = 0;
	float m_fTilesSpacingX = -1, m_fTilesSpacingY = -1;
	float m_fTileVelocityX = 0, m_fTileVelocityY = 0;
};

#endif
