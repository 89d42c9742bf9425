/*
 * Forwards each call to a BackgroundImpl that the constructor allocates and adds as a child.
 */
#include "core/global.h"
#include "gameplay/Background.h"
#include "gameplay/BackgroundImpl.h"

Background::Background(): m_pImpl( new BackgroundImpl )
{
	AddChild( m_pImpl );
}

Background::~Background()
{
	// Detached first, so the frame never holds a pointer to the deleted child.
	RemoveAllChildren();
	delete m_pImpl;
}

void Background::Init() { m_pImpl->Init(); }
void Background::LoadFromSong( const Song *pSong ) { m_pImpl->LoadFromSong( pSong ); }
void Background::Unload() { m_pImpl->Unload(); }
void Background::SetBrightness( float fBrightness ) { m_pImpl->SetBrightness( fBrightness ); }
void Background::FadeToActualBrightness() { m_pImpl->FadeToActualBrightness(); }
