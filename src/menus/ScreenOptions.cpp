#include "core/global.h"
#include "menus/ScreenOptions.h"
#include "actors/ActorUtil.h"
#include "core/RageUtil.h"
#include "engine/ScreenElement.h"
#include "engine/ScreenHooks.h"
#include "engine/ScreenManager.h"
#include "input/InputFilter.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"

namespace
{
float MetricOr( const CStdString &sGroup, const CStdString &sName, float fDefault )
{
	return THEME->HasMetric( sGroup, sName ) ? THEME->GetMetricF( sGroup, sName ) : fDefault;
}
}

ScreenOptions::ScreenOptions( const CStdString &sName ): ScreenWithMenuElements( sName )
{
}

ScreenOptions::~ScreenOptions()
{
	for( OptionRow *p: m_Rows )
	{
		RemoveChild( p );
		delete p;
	}
	for( Quad &q: m_Cursor )
		RemoveChild( &q );
	if( m_pFrame )
	{
		RemoveChild( m_pFrame );
		delete m_pFrame;
	}
}

void ScreenOptions::Init()
{
	ScreenWithMenuElements::Init();
	const CStdString sGroup = GetName();
	m_sndChange.Load( THEME->GetPath( EC_SOUNDS, sGroup, "change" ), true );
	m_sndNext.Load( THEME->GetPath( EC_SOUNDS, sGroup, "next" ), true );
	m_sndPrev.Load( THEME->GetPath( EC_SOUNDS, sGroup, "prev" ), true );
	m_sndToggleOn.Load( THEME->GetPath( EC_SOUNDS, sGroup, "toggle on" ), true );
	m_sndToggleOff.Load( THEME->GetPath( EC_SOUNDS, sGroup, "toggle off" ), true );

	m_pFrame = ScreenElement::Load( EC_GRAPHICS, sGroup, "Frame", "Frame" );
	AddChild( m_pFrame );

	static const RageColor colors[NUM_PLAYERS] = { RageColor( 0.4f, 1, 0.8f, 0.3f ), RageColor( 1, 0.5f, 0.2f, 0.3f ) };
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		m_Cursor[p].SetName( ssprintf( "CursorP%d", p + 1 ) );
		m_Cursor[p].SetDiffuse( colors[p] );
		m_Cursor[p].SetVisible( false );
		AddChild( &m_Cursor[p] );
	}
}

void ScreenOptions::Set( const std::vector<OptionRowDefinition> &defs, const std::vector<OptionRowHandler *> &handlers )
{
	const CStdString sGroup = GetName();
	const CStdString sFont = THEME->GetPath( EC_FONTS, sGroup, "item" );
	const float fCenterX = ScreenDimensions::GetScreenWidth() / 2;
	const float fTop = MetricOr( sGroup, "RowsStartY", 100 ), fSpacing = MetricOr( sGroup, "RowsSpacingY", 28 );
	m_Handlers = handlers;
	m_Handlers.resize( defs.size(), nullptr );
	for( size_t i = 0; i < defs.size(); ++i )
	{
		OptionRow *pRow = new OptionRow;
		pRow->SetName( ssprintf( "Row%d", (int) i + 1 ) );
		pRow->Load( defs[i], sFont );
		pRow->SetXY( fCenterX, fTop + fSpacing * i );
		m_Rows.push_back( pRow );
		AddChild( pRow );
	}
	const std::vector<PlayerNumber> vpns = { PLAYER_1, PLAYER_2 };
	for( int i = 0; i < GetNumRows(); ++i )
	{
		ImportOptions( i, vpns );
		m_Rows[i]->UpdateText();
	}
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		m_iCurrentRow[p] = 0;
		m_Cursor[p].SetVisible( !m_Rows.empty() && SCREENHOOKS().HumanPlayer( (PlayerNumber) p ) );
	}
	PositionCursors();
	for( int p = 0; p < NUM_PLAYERS; ++p )
		AfterChangeRow( (PlayerNumber) p );
}

void ScreenOptions::PositionCursors()
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		if( m_Rows.empty() )
			continue;
		const OptionRow &r = *m_Rows[m_iCurrentRow[p]];
		Quad &q = m_Cursor[p];
		const Actor::TweenState &t = const_cast<OptionRow &>( r ).DestTweenState();
		q.StretchTo( RectF( t.pos.x - 220, t.pos.y - 12, t.pos.x + 220, t.pos.y + 12 ) );
	}
}

void ScreenOptions::AfterChangeRow( PlayerNumber pn )
{
	for( int i = 0; i < GetNumRows(); ++i )
		m_Rows[i]->PlayCommand( i == m_iCurrentRow[pn] ? "GainFocus" : "LoseFocus" );
	PositionCursors();
}

void ScreenOptions::RefreshRowsEnabled()
{
	for( OptionRow *p: m_Rows )
		p->UpdateEnabledDisplay();
}

void ScreenOptions::MoveRow( PlayerNumber pn, int iDir )
{
	if( m_bLeaving || m_Rows.size() < 2 )
		return;
	const int iNum = GetNumRows();
	m_iCurrentRow[pn] = ( ( m_iCurrentRow[pn] + iDir ) % iNum + iNum ) % iNum;
	( iDir < 0 ? m_sndPrev : m_sndNext ).Play();
	AfterChangeRow( pn );
}

void ScreenOptions::ChangeValue( PlayerNumber pn, int iDir )
{
	if( m_bLeaving || m_Rows.empty() )
		return;
	if( !m_Rows[m_iCurrentRow[pn]]->MoveFocus( pn, iDir ) )
		return;
	m_sndChange.Play();
	AfterChangeRow( pn );
}

void ScreenOptions::MenuUp( PlayerNumber pn, InputEventType type )
{
	if( type != IET_RELEASE )
		MoveRow( pn, -1 );
}

void ScreenOptions::MenuDown( PlayerNumber pn, InputEventType type )
{
	if( type != IET_RELEASE )
		MoveRow( pn, +1 );
}

void ScreenOptions::MenuLeft( PlayerNumber pn, InputEventType type )
{
	if( type != IET_RELEASE )
		ChangeValue( pn, -1 );
}

void ScreenOptions::MenuRight( PlayerNumber pn, InputEventType type )
{
	if( type != IET_RELEASE )
		ChangeValue( pn, +1 );
}

void ScreenOptions::MenuStart( PlayerNumber pn )
{
	if( m_bLeaving || IsTransitioning() )
		return;
	m_bLeaving = true;
	if( SCREENMAN )
		SCREENMAN->PlayStartSound();
	StartTransitioning( SM_ToNextScreen );
}

void ScreenOptions::MenuBack( PlayerNumber pn )
{
	if( m_bLeaving )
		return;
	m_bLeaving = true;
	Cancel( SM_ToPrevScreen );
}

void ScreenOptions::HandleScreenMessage( ScreenMessage sm )
{
	switch( sm )
	{
	case SM_ToNextScreen:
	{
		std::vector<PlayerNumber> vpns;
		for( int p = 0; p < NUM_PLAYERS; ++p )
			if( SCREENHOOKS().HumanPlayer( (PlayerNumber) p ) )
				vpns.push_back( (PlayerNumber) p );
		for( int i = 0; i < GetNumRows(); ++i )
			ExportOptions( i, vpns );
		GoToNextScreen();
		return;
	}
	case SM_ToPrevScreen:
		GoToPrevScreen();
		return;
	case SM_MenuTimerExpired:
		MenuStart( PLAYER_1 );
		return;
	case SM_FocusGained:
		if( INPUTFILTER )
			INPUTFILTER->SetRepeatRate( 0.25f, 12, 0.25f, 12 );
		break;
	case SM_FocusLost:
		if( INPUTFILTER )
			INPUTFILTER->ResetRepeatRate();
		break;
	}
	ScreenWithMenuElements::HandleScreenMessage( sm );
}

void ScreenOptions::GoToNextScreen()
{
	ScreenWithMenuElements::HandleScreenMessage( SM_ToNextScreen );
}

void ScreenOptions::GoToPrevScreen()
{
	ScreenWithMenuElements::HandleScreenMessage( SM_ToPrevScreen );
}
