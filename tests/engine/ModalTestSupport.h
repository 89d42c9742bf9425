#ifndef MODAL_TEST_SUPPORT_H
#define MODAL_TEST_SUPPORT_H

// The screen harness with fonts and input, for the screens that draw texts
// and take keys: the system layer and the modal screens. The fixture theme
// "screens" gives them elements, fonts and metrics; a recording screen
// "ScreenA" lies below.

#include "core/global.h"
#include "ScreenTestSupport.h"
#include "actors/FontManager.h"
#include "display/RageTextureManager.h"
#include "core/RageUtil.h"

struct ModalFixture: ScreenFixture
{
	FontManager *m_pOldFont = FONT;
	RageTextureManager *m_pOldTextures = TEXTUREMAN;
	std::unique_ptr<ScopedScreenInput> m_pInput;

	ModalFixture()
	{
		TEXTUREMAN = new RageTextureManager;
		FONT = new FontManager;
	}
	~ModalFixture() override
	{
		m_pInput.reset();
		m_pScreenMan.reset();
		SAFE_DELETE( FONT );
		FONT = m_pOldFont;
		SAFE_DELETE( TEXTUREMAN );
		TEXTUREMAN = m_pOldTextures;
	}
	void StartWithScreen( const std::string &sOverlays = "" )
	{
		Start( sOverlays );
		PREFSMAN->m_bDelayedBack.Set( false );
		m_pInput.reset( new ScopedScreenInput );
		SCREENMAN->SetNewScreen( "ScreenA" );
		Frame();
	}
	ScopedScreenInput &In() { return *m_pInput; }
	// Past a modal screen's "In" transition (half a second in the fixture).
	void Settle() { for( int i = 0; i < 10; ++i ) Frame(); }
	template<class T> T *Top() { return dynamic_cast<T *>( SCREENMAN->GetTopScreen() ); }
};

#endif
