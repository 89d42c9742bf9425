/*
 * Shows either the combo or the miss combo and restyles it each time SetCombo is called. Load has
 * to come first, and only once, since it makes the actors that SetCombo uses without checking.
 * SetCombo either hides the display or works through milestones, text, zoom, pulse and full combo
 * look in that order. The last combo shown is remembered between calls, so a jump past a milestone
 * still counts.
 */
#include "core/global.h"
#include "gameplay/Combo.h"
#include "actors/ActorUtil.h"
#include "display/RageTextureID.h"
#include <algorithm>
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerStageStats.h"
#include "songs/Song.h"
#include "themes/ThemeManager.h"

Combo::Combo() {}
Combo::~Combo() {}

void Combo::Load( const PlayerState *pPlayerState, const PlayerStageStats *pPlayerStageStats )
{
	ASSERT( m_SubActors.empty() );
	m_pPlayerState = pPlayerState;
	m_pPlayerStageStats = pPlayerStageStats;
	// The actor's name must be set before Load: it is the metric group and the prefix of each
	// graphic and font looked up below.
	const CStdString sGroup = GetName();
	SHOW_COMBO_AT.Load( sGroup, "ShowComboAt" );
	LABEL_X.Load( sGroup, "LabelX" );
	LABEL_Y.Load( sGroup, "LabelY" );
	LABEL_ON_COMMAND.Load( sGroup, "LabelOnCommand" );
	NUMBER_X.Load( sGroup, "NumberX" );
	NUMBER_Y.Load( sGroup, "NumberY" );
	NUMBER_ON_COMMAND.Load( sGroup, "NumberOnCommand" );
	NUMBER_MIN_ZOOM.Load( sGroup, "NumberMinZoom" );
	NUMBER_MAX_ZOOM.Load( sGroup, "NumberMaxZoom" );
	NUMBER_MAX_ZOOM_AT.Load( sGroup, "NumberMaxZoomAt" );
	PULSE_COMMAND.Load( sGroup, "PulseCommand" );
	FULL_COMBO_GREATS_COMMAND.Load( sGroup, "FullComboGreatsCommand" );
	FULL_COMBO_PERFECTS_COMMAND.Load( sGroup, "FullComboPerfectsCommand" );
	FULL_COMBO_MARVELOUSES_COMMAND.Load( sGroup, "FullComboMarvelousesCommand" );
	FULL_COMBO_BROKEN_COMMAND.Load( sGroup, "FullComboBrokenCommand" );
	MISS_COMBO_COMMAND.Load( sGroup, "MissComboCommand" );
	SHOW_MISS_COMBO.Load( sGroup, "ShowMissCombo" );

	m_p100Milestone.reset( ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( sGroup + " 100milestone" ) ) ) );
	AddChild( m_p100Milestone.get() );
	m_p1000Milestone.reset( ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( sGroup + " 1000milestone" ) ) ) );
	AddChild( m_p1000Milestone.get() );
	// Both words get the same position and command, so one can take the other's place; only the
	// file differs.
	for( std::unique_ptr<Actor> *pp: { &m_pLabel, &m_pMisses } )
	{
		pp->reset( ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( sGroup + ( pp == &m_pLabel ? " label" : " misses" ) ) ) ) );
		Actor &a = **pp;
		a.EnableAnimation( false );
		a.SetXY( LABEL_X, LABEL_Y );
		a.RunCommands( LABEL_ON_COMMAND );
		a.SetVisible( false );
		AddChild( &a );
	}
	m_textNumber.LoadFromFont( THEME->GetPathF( sGroup + " numbers" ) );
	m_textNumber.SetXY( NUMBER_X, NUMBER_Y );
	m_textNumber.RunCommands( NUMBER_ON_COMMAND );
	m_textNumber.SetVisible( false );
	m_textNumber.SetName( "Number" );
	AddChild( &m_textNumber );
}

void Combo::SetCombo( int iCombo, int iMisses )
{
	// Misses win: with any miss counted, the combo is not the number shown.
	const bool bMisses = iMisses > 0;
	const int iNum = bMisses ? iMisses : iCombo;
	// Leaving here keeps m_iLastSeenCombo as it was. After a break at 150, the next combo shown is
	// lower, so the milestone loop does nothing and the count restarts from there.
	if( iNum < SHOW_COMBO_AT || ( bMisses && !SHOW_MISS_COMBO ) )
	{
		m_pLabel->SetVisible( false );
		m_pMisses->SetVisible( false );
		m_textNumber.SetVisible( false );
		return;
	}

	bool b100Milestone = false, b1000Milestone = false;
	// The first combo shown is only a starting point, so one that begins at 250 does not set off
	// the milestones below it.
	if( m_iLastSeenCombo == -1 )
		m_iLastSeenCombo = iCombo;
	// Checks every count stepped over: going from 98 to 101 tests 99, 100 and 101, and 100 fires.
	// A step from 599 to 600 falls in the second branch, as 600 is a multiple of 200.
	for( int c = m_iLastSeenCombo + 1; c <= iCombo; ++c )
	{
		if( c < 600 )
			b100Milestone |= c % 100 == 0;
		else
			b1000Milestone |= c % 200 == 0;
	}
	m_iLastSeenCombo = iCombo;

	Actor *pShown = bMisses ? m_pMisses.get() : m_pLabel.get();
	m_pLabel->SetVisible( !bMisses );
	m_pMisses->SetVisible( bMisses );
	m_textNumber.SetVisible( true );

	CStdString sText = ssprintf( "%d", iNum );
	if( PREFSMAN->m_bComboShowLeadingZeroes )
		sText = ssprintf( "%03d", iNum );
	m_textNumber.SetText( sText );

	const float fMin = NUMBER_MIN_ZOOM, fMax = NUMBER_MAX_ZOOM;
	// Grows in a straight line with the count: from 0.8 to 1.2 at 200, a count of 50 gives 0.9.
	// The clamp holds larger counts at the maximum and needs fMin to be no greater than fMax.
	float fZoom = fMin + ( fMax - fMin ) * iNum / NUMBER_MAX_ZOOM_AT;
	fZoom = std::clamp( fZoom, fMin, fMax );
	// Ends the previous pulse before the zoom is set, so quick hits neither queue up pulses nor
	// start from a half-finished one.
	m_textNumber.FinishTweening();
	m_textNumber.SetZoom( fZoom );
	m_textNumber.RunCommands( PULSE_COMMAND );
	pShown->FinishTweening();
	pShown->RunCommands( PULSE_COMMAND );

	if( b100Milestone )
		m_p100Milestone->PlayCommand( "Milestone" );
	if( b1000Milestone )
		m_p1000Milestone->PlayCommand( "Milestone" );

	// A miss combo keeps its own look all song long: past the glow point
	// it has no full combo to show, and taking the broken look there would
	// change the miss counter's look in mid-song.
	const apActorCommands *pState = bMisses ? &MISS_COMBO_COMMAND.GetValue() : &FULL_COMBO_BROKEN_COMMAND.GetValue();
	const Song *pSong = GAMESTATE->m_pCurSong;
	// Any song after the first in a course is past the point from its start. Otherwise a
	// 120-second song with a setting of 0.25 gets there after 30 seconds.
	const bool bPastGlow = GAMESTATE->GetCourseSongIndex() > 0 ||
		( pSong && GAMESTATE->m_fMusicSeconds > pSong->GetMusicLengthSeconds() * PREFSMAN->m_fShowComboGlowAtPercent );
	if( bPastGlow && m_pPlayerStageStats )
	{
		// Tested from strictest to loosest, so the best look that holds wins; if none does, the
		// look chosen above stays.
		if( m_pPlayerStageStats->FullComboOfScore( TNS_MARVELOUS ) )
			pState = &FULL_COMBO_MARVELOUSES_COMMAND.GetValue();
		else if( m_pPlayerStageStats->FullComboOfScore( TNS_PERFECT ) )
			pState = &FULL_COMBO_PERFECTS_COMMAND.GetValue();
		else if( m_pPlayerStageStats->FullComboOfScore( TNS_GREAT ) )
			pState = &FULL_COMBO_GREATS_COMMAND.GetValue();
	}
	pShown->RunCommands( *pState );
	m_textNumber.RunCommands( *pState );
}
