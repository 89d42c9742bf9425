/*
 * Loads one graphic path per game command, filters the commands into m_aVisible and hands the
 * surviving graphics to the carousel. A carousel position is therefore not a choice index:
 * m_aVisible translates it, and GetSelectionIndex is where that happens. Step and MenuStart share
 * two flags, m_bConfirmPending for a Start that still needs a second one and m_bChosen, which
 * blocks both methods once the choice stands. A final Start plays the off commands and posts
 * SM_AllDoneChoosing, which HandleScreenMessage passes on to ScreenSelect.
 */
#include "core/global.h"
#include "menus/ScreenSelectMode.h"
#include "menus/ThemeGraphic.h"
#include "actors/ActorUtil.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenSelectMode );

AutoScreenMessage( SM_AllDoneChoosing );

namespace
{
// The group the look and layout come from, whatever the screen's name.
const char *const LOOK = "ScreenSelectMode";
const float LEAVE_SECONDS = 0.5f;
}

ScreenSelectMode::ScreenSelectMode( const CStdString &sName ): ScreenSelect( sName )
{
}

ScreenSelectMode::~ScreenSelectMode()
{
	// The graphics are owned here, so each leaves the child list before it is deleted. The
	// carousel is a plain member and is only detached.
	for( Actor *p: m_apOwned )
	{
		RemoveChild( p );
		delete p;
	}
	RemoveChild( &m_Carousel );
}

int ScreenSelectMode::GroupMetricI( const CStdString &sName, int iDefault ) const
{
	return THEME->HasMetric( LOOK, sName ) ? THEME->GetMetricI( LOOK, sName ) : iDefault;
}

float ScreenSelectMode::GroupMetricF( const CStdString &sName, float fDefault ) const
{
	return THEME->HasMetric( LOOK, sName ) ? THEME->GetMetricF( LOOK, sName ) : fDefault;
}

Actor *ScreenSelectMode::MakeGraphic( const CStdString &sGroup, const CStdString &sElement, const CStdString &sName )
{
	Actor *p = ThemeGraphic::Make( sGroup, sElement, sName );
	m_apOwned.push_back( p );
	AddChild( p );
	return p;
}

void ScreenSelectMode::Init()
{
	ScreenSelect::Init();
	m_bConfirmPending = false;
	m_bChosen = false;

	const float fX = GroupMetricF( "ScrollingListX", 0 ), fY = GroupMetricF( "ScrollingListY", 0 );
	m_pListFrame = MakeGraphic( LOOK, "list frame", "ChoiceListFrame" );
	m_pListFrame->SetXY( fX, fY );

	m_soundChange.Load( THEME->GetPath( EC_SOUNDS, LOOK, "modechange" ), true );
	m_soundConfirm.Load( THEME->GetPath( EC_SOUNDS, LOOK, "modeconfirm" ), true );
	m_soundStart.Load( THEME->GetPath( EC_SOUNDS, LOOK, "menustart" ), true );

	// Hidden choices get a path too, because UpdateSelectableChoices indexes this list by choice,
	// not by carousel position. It must be complete before that call.
	m_asGraphicPaths.clear();
	for( const GameCommand &gc: m_aGameCommands )
		m_asGraphicPaths.push_back( THEME->GetPath( EC_GRAPHICS, LOOK, gc.m_sName ) );

	m_Carousel.SetXY( fX, fY );
	m_Carousel.SetSpacing( GroupMetricI( "ElementSpacing", 300 ) );
	m_Carousel.SetName( "ScrollingList" );
	AddChild( &m_Carousel );

	m_pHighlight = MakeGraphic( LOOK, "list highlight", "ChoiceListHighlight" );
	m_pHighlight->SetXY( fX, fY );
	m_pGuide = MakeGraphic( "select mode", "guide", "Guide" );
	m_pGuide->SetXY( GroupMetricF( "GuideX", 0 ), GroupMetricF( "GuideY", 0 ) );

	UpdateSelectableChoices();
}

// With iIncludeDouble 0, "DOUBLE" passes with no side or one side joined and fails with two, while
// "SINGLE" passes with one or two. With 1 and no side joined nothing passes, and the caller falls
// back to every choice.
bool ScreenSelectMode::OfferedInJointPremium( const CStdString &sChoice, int iSidesJoined, int iIncludeDouble )
{
	if( iIncludeDouble != 0 && iIncludeDouble != 1 )
		return false;
	if( iSidesJoined == 1 )
		return true;
	// The match is on an upper-cased prefix, so "double-hard" counts as a double style too.
	CStdString sUpper = sChoice;
	sUpper.MakeUpper();
	bool bDouble = false;
	for( const char *sz: { "DOUBLE", "ARCADE-DOUBLE", "HALFDOUBLE", "ARCADE-HALFDOUBLE" } )
		bDouble |= sUpper.compare( 0, strlen( sz ), sz ) == 0;
	// Two sides share one joint credit: the double styles are one player's.
	if( iSidesJoined >= 2 )
		return !bDouble;
	return iIncludeDouble == 0 && bDouble;
}

// If choices 0 and 2 of three pass the filter, m_aVisible is {0, 2} and carousel position 1 means
// choice 2.
void ScreenSelectMode::UpdateSelectableChoices()
{
	m_aVisible.clear();
	const bool bJoint = GAMESTATE->GetPremium() == PrefsManager::PREMIUM_JOINT;
	int iSides = 0;
	for( int p = 0; p < NUM_PLAYERS; ++p )
		iSides += GAMESTATE->m_bSideIsJoined[p] ? 1 : 0;
	const int iInclude = GroupMetricI( "IncludeDoubleInJointPremium", 0 );
	for( int i = 0; i < (int) m_aGameCommands.size(); ++i )
		if( !bJoint || OfferedInJointPremium( m_aGameCommands[i].m_sName, iSides, iInclude ) )
			m_aVisible.push_back( i );
	if( m_aVisible.empty() )
	{
		// An empty carousel would leave Start a choice that is not there.
		if( !m_bWarnedEmpty )
			LOG->Warn( "%s: the joint-premium filter leaves no choice; every choice is offered", GetName().c_str() );
		m_bWarnedEmpty = true;
		for( int i = 0; i < (int) m_aGameCommands.size(); ++i )
			m_aVisible.push_back( i );
	}

	std::vector<CStdString> asPaths;
	for( int i: m_aVisible )
		asPaths.push_back( m_asGraphicPaths[i] );
	// The entries are new: none of them is selected yet.
	m_bConfirmPending = false;
	m_Carousel.StopBouncing();
	// Back to the first entry, so that a position from a longer list is not carried into a shorter
	// one.
	m_Carousel.SetSelection( 0 );
	m_Carousel.Unload();
	m_Carousel.Load( asPaths );
}

int ScreenSelectMode::GetSelectionIndex( PlayerNumber pn )
{
	const int i = m_Carousel.GetSelection();
	return i >= 0 && i < (int) m_aVisible.size() ? m_aVisible[i] : 0;
}

void ScreenSelectMode::Step( int iDir )
{
	if( m_bChosen )
		return;
	// A move withdraws the pending confirmation, so the newly selected entry needs two Starts of
	// its own.
	if( m_bConfirmPending && GroupMetricI( "UseConfirm", 0 ) == 1 )
	{
		m_bConfirmPending = false;
		m_Carousel.StopBouncing();
	}
	if( iDir < 0 )
		m_Carousel.Left();
	else
		m_Carousel.Right();
	m_soundChange.Play();
}

void ScreenSelectMode::MenuStart( PlayerNumber pn )
{
	if( m_bChosen )
		return;
	if( !m_bConfirmPending && GroupMetricI( "UseConfirm", 0 ) == 1 )
	{
		m_soundConfirm.Play();
		m_Carousel.StartBouncing();
		m_bConfirmPending = true;
		return;
	}
	m_bChosen = true;
	m_soundStart.Play();
	for( Actor *p: { (Actor *) &m_Carousel, m_pGuide, m_pHighlight, m_pListFrame } )
		ActorUtil::OffCommand( *p, LOOK );
	// The delay leaves the off commands time to run; m_bChosen already ignores further input
	// meanwhile.
	SCREENMAN->PostMessageToTopScreen( SM_AllDoneChoosing, LEAVE_SECONDS );
}

void ScreenSelectMode::HandleScreenMessage( ScreenMessage sm )
{
	// The timer's Start confirms at once.
	if( sm == SM_MenuTimerExpired )
		m_bConfirmPending = true;
	// The flag must be set before the base acts, or with "UseConfirm" 1 a Start from there would
	// only begin the confirmation.
	ScreenSelect::HandleScreenMessage( sm );
}
