#ifndef SCROLLING_LIST_H
#define SCROLLING_LIST_H

// A horizontal carousel of images: the selection in the middle, the others
// at a fixed spacing to both sides, wrapping at both ends, sliding on every
// move and bouncing the selected image when asked. Plain elements draw at
// their own size; cropped ones fill the theme's banner size and are clipped
// by the banner mask, with rotation, zoom and fade steps away from the
// centre. The elements are drawn and updated by the list itself.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/Sprite.h"
#include <vector>

class ScrollingList: public ActorFrame
{
public:
	enum { SPRITE_TYPE_SPRITE = 0, SPRITE_TYPE_CROPPEDSPRITE = 1 };

	ScrollingList();
	~ScrollingList() override;

	void DrawPrimitives() override;
	void Update( float fDeltaTime ) override;

	void UseSpriteKind( int iKind ) { m_iSpriteKind = iKind; }
	void SetSpacing( int iSpacing ) { m_iSpacing = iSpacing; }
	void SetNumberVisible( int iNumVisible ) { m_iNumVisible = iNumVisible; }
	void SetSelection( int iIndex ) { m_iSelection = iIndex; }
	int GetSelection() const { return m_iSelection; }
	float GetSlideOffset() const { return m_fSlideOffset; }

	void Load( const std::vector<CStdString> &asPaths );
	void SetElement( const CStdString &sPath, int iIndex );
	void Unload();
	// Nothing happens while the list is empty.
	void Left();
	void Right();

	void StartBouncing();
	void StopBouncing();
	bool IsBouncing() const { return m_bBouncing; }
	float GetBounceGrowth() const { return m_fBounceGrowth; }

	int GetNumElements() const { return (int) Elements().size(); }
	Sprite *GetElement( int i ) const { return Elements()[i]; }
	const Sprite &GetMask() const { return m_sprBannerMask; }
	const Sprite &GetBounceSprite() const { return m_sprBounce; }

private:
	const std::vector<Sprite *> &Elements() const { return m_iSpriteKind == SPRITE_TYPE_CROPPEDSPRITE ? m_apCSprites : m_apSprites; }
	std::vector<Sprite *> &Elements() { return m_iSpriteKind == SPRITE_TYPE_CROPPEDSPRITE ? m_apCSprites : m_apSprites; }
	Sprite *MakeElement( const CStdString &sPath ) const;
	void Grow( Sprite *pSelected, float fSign );
	void DrawMasked( Sprite *pElement );

	bool m_bBouncing = false;
	int m_iBounceState = 0;
	int m_iBounceCountdown = 0;
	float m_fBounceGrowth = 0;
	int m_iSpriteKind = SPRITE_TYPE_SPRITE;
	int m_iSelection = 0;
	float m_fSlideOffset = 0;
	int m_iSpacing = 300;
	int m_iNumVisible = 9;
	float m_fBounceTimer = 0;
	Sprite m_sprBannerMask;
	Sprite m_sprBounce;
	std::vector<Sprite *> m_apSprites;
	std::vector<Sprite *> m_apCSprites;
	bool m_bMaskLoaded = false;
};

#endif
