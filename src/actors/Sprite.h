#ifndef SPRITE_H
#define SPRITE_H

// One texture on a screen-aligned quad: the texture (one reference held
// through TEXTUREMAN), animation states (a frame of the texture and a delay
// each), custom texture coordinates that can scroll, and fitting an image
// into a clip rectangle. Drawing turns crop, fade, the four diffuse corners,
// glow and shadow into up to five quads of up to three passes each.

#include "actors/Actor.h"
#include "display/RageTextureID.h"
#include <vector>

class RageTexture;

class Sprite: public Actor
{
public:
	struct State
	{
		int iFrameIndex;
		float fDelay;
	};

	Sprite();
	Sprite( const Sprite &cpy );
	~Sprite() override;
	Actor *Copy() const override { return new Sprite( *this ); }

	bool EarlyAbortDraw() const override;
	void DrawPrimitives() override;
	void Update( float fDeltaTime ) override;
	void SetPosition( float fSeconds ) override;
	void EnableAnimation( bool bEnable ) override;
	void PushSelf( lua_State *L ) override;
	int GetNumStates() const override { return (int) m_States.size(); }
	void SetState( int iNewState ) override;
	float GetAnimationLengthSeconds() const override;
	void SetSecondsIntoAnimation( float fSeconds ) override;

	virtual bool LoadBackground( const RageTextureID &id ) { return Load( SongBackgroundTexture( id ) ); }
	virtual bool Load( const RageTextureID &id );
	virtual bool LoadFromTexture( const RageTextureID &id );
	virtual bool LoadFromSpriteFile( const RageTextureID &id );
	void LoadFromNode( const CStdString &sDir, const XmlNode *pNode ) override;

	// The caller's reference passes to the sprite.
	void SetTexture( RageTexture *pTexture );
	void UnloadTexture();
	RageTexture *GetTexture() const { return m_pTexture; }
	CStdString GetTexturePath() const;
	int GetState() const { return m_iCurState; }
	float GetSecondsIntoState() const { return m_fSecsIntoState; }
	const std::vector<State> &GetStates() const { return m_States; }

	void SetCustomTextureRect( const RectF &r );
	void SetCustomTextureCorners( const float fCoords[8] );
	void SetCustomTextureCoords( const float fCoords[8] ) { SetCustomTextureCorners( fCoords ); }
	void SetImageRect( const RectF &r );
	void SetImageCorners( const float fCoords[8] );
	void UseFrameCoords() { m_bUsingCustomTexCoords = false; }
	void StopUsingCustomCoords() { UseFrameCoords(); }
	bool IsUsingCustomCoords() const { return m_bUsingCustomTexCoords; }
	// Top-left, bottom-left, bottom-right, top-right; u then v each.
	void GetTextureCorners( float fCoordsOut[8] ) const;
	RectF GetFrameRect() const;
	void SetTexCoordVelocity( float fX, float fY ) { m_fTexCoordVelocityX = fX; m_fTexCoordVelocityY = fY; }
	void StretchTexCoords( float fX, float fY );
	void ScaleToClipped( float fWidth, float fHeight );

	static RageTextureID SongBannerTexture( RageTextureID id );
	static RageTextureID SongBackgroundTexture( RageTextureID id );
	static bool IsRotatedBannerImage( float fWidth, float fHeight );
	static bool IsDiagonalBanner( float fWidth, float fHeight ) { return IsRotatedBannerImage( fWidth, fHeight ); }

protected:
	bool m_bDrawIfTextureNull = false;

private:
	void AdvanceAnimation();
	void MakeDefaultStates();
	// After the state list changes: a state outside the list becomes 0.
	void ValidateState();
	void SizeFromTexture();
	void DrawTexture( const TweenState &state );

	CStdString m_sSpritePath;
	RageTexture *m_pTexture = nullptr;
	std::vector<State> m_States;
	int m_iCurState = 0;
	float m_fSecsIntoState = 0;
	bool m_bUsingCustomTexCoords = false;
	bool m_bSkipNextUpdate = false;
	float m_CustomTexCoords[8] = {};
	float m_fRememberedClipWidth = -1, m_fRememberedClipHeight = -1;
	float m_fTexCoordVelocityX = 0, m_fTexCoordVelocityY = 0;
};

#endif
