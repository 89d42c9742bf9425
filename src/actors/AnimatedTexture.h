#ifndef ANIMATED_TEXTURE_H
#define ANIMATED_TEXTURE_H
// A model material's texture: one image, or an INI file listing frames with
// delays, per-frame translations and a scrolling offset.  Each frame holds
// one texture-manager reference.
#include "core/global.h"
#include "core/RageTypes.h"
#include <vector>

class RageTexture;

class AnimatedTexture
{
public:
	AnimatedTexture() = default;
	~AnimatedTexture() { Unload(); }
	AnimatedTexture( const AnimatedTexture & ) = delete;
	AnimatedTexture &operator=( const AnimatedTexture & ) = delete;

	// "" when loaded; otherwise the error text, and nothing is loaded.  The
	// texture must be empty.
	CStdString Load( const CStdString &sPath );
	void Unload();
	void Update( float fDelta );

	RageTexture *GetCurrentTexture() const;
	int GetNumStates() const { return (int) vFrames.size(); }
	void SetState( int iState );
	int GetState() const { return m_iCurState; }
	float GetAnimationLengthSeconds() const;
	float GetSecondsIntoAnimation() const;
	void SetSecondsIntoAnimation( float fSeconds );
	float GetSecondsIntoFrame() const { return m_fSecsIntoFrame; }
	RageVector2 GetTextureTranslate() const;

	bool m_bSphereMapped = false;
	bool m_bAnimating = true;
	RageVector2 m_vTexOffset{ 0, 0 };
	RageVector2 m_vTexVelocity{ 0, 0 };

	struct AnimatedTextureFrame
	{
		RageTexture *pTexture = nullptr;
		float fDelaySecs = 0;
		RageVector2 vTranslate{ 0, 0 };
	};
	std::vector<AnimatedTextureFrame> vFrames;

	static const int MAX_FRAMES = 1000;

private:
	int m_iCurState = 0;
	float m_fSecsIntoFrame = 0;
};

#endif
