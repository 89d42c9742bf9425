#include "core/global.h"
#include "playfield/NoteField.h"

// Stand-in bodies: see the header.

NoteField::NoteField() {}
NoteField::~NoteField() { Unload(); }

void NoteField::Update( float fDeltaTime )
{
	ActorFrame::Update( fDeltaTime );
	if( m_fFadeToFailPercent >= 0 )
		m_fFadeToFailPercent = std::min( m_fFadeToFailPercent + fDeltaTime / 1.5f, 1.0f );
}

void NoteField::DrawPrimitives() { ActorFrame::DrawPrimitives(); }

void NoteField::Init( const PlayerState *pPlayerState, float fYReverseOffsetPixels )
{
	m_pPlayerState = pPlayerState;
	m_fReverseOffsetPixels = fYReverseOffsetPixels;
}

void NoteField::Load( const NoteData *pNoteData, int iFirstPixelToDraw, int iLastPixelToDraw )
{
	m_pNoteData = pNoteData;
	m_iFirstPixelToDraw = iFirstPixelToDraw;
	m_iLastPixelToDraw = iLastPixelToDraw;
	SetName( "NoteField" );
	m_fFadeToFailPercent = -1;
}

void NoteField::Unload() {}
void NoteField::CacheNoteSkin( const CStdString & ) {}
void NoteField::RefreshBeatToNoteSkin() {}
void NoteField::Step( int, TapNoteScore ) {}
void NoteField::SetPressed( int ) {}
void NoteField::DidTapNote( int, TapNoteScore, bool ) {}
void NoteField::DidHoldNote( int, HoldNoteScore, bool ) {}

void NoteField::FadeToFail()
{
	if( m_fFadeToFailPercent < 0 )
		m_fFadeToFailPercent = 0;
}
