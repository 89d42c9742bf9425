/*
 * Builds one course row from child actors and later fills it from trail entries. Load decides
 * which players get a foot and a meter and records it in m_bPlayerTexts, which
 * ShowPlayerDifficulty checks before it touches those texts. The master player's entry decides the
 * song, the secrecy and the modifiers of the row, while each player's own entry supplies the
 * difficulty.
 */
#include "core/global.h"
#include "widgets/CourseEntryDisplay.h"
#include "actors/ActorUtil.h"
#include "charts/Steps.h"
#include "core/RageUtil.h"
#include "display/RageTexture.h"
#include "gamestate/GameState.h"
#include "songs/SongManager.h"
#include "songs/Trail.h"
#include "themes/ThemeManager.h"
#include <algorithm>

CourseEntryDisplay::CourseEntryDisplay() {}
CourseEntryDisplay::~CourseEntryDisplay() {}

void CourseEntryDisplay::Load()
{
	// The owner must set the name before this call, since the positions, commands and metrics
	// below are looked up under it.
	const CStdString sGroup = GetName();

	m_sprFrame.SetName( "Bar" );
	m_sprFrame.Load( THEME->GetPathG( "CourseEntryDisplay bar" ) );
	ActorUtil::SetXYAndOnCommand( &m_sprFrame, sGroup );
	AddChild( &m_sprFrame );
	// One frame of the bar is the scroller's item size.
	if( const RageTexture *pTex = m_sprFrame.GetTexture() )
	{
		// A sheet 512 wide with 2 frames across gives a width of 256; the max keeps a frame count
		// of 0 from dividing by zero.
		SetWidth( float( pTex->GetSourceWidth() / std::max( pTex->GetFramesWide(), 1 ) ) );
		SetHeight( float( pTex->GetSourceHeight() / std::max( pTex->GetFramesHigh(), 1 ) ) );
	}

	m_textNumber.SetName( "Number" );
	m_textNumber.LoadFromFont( THEME->GetPathF( "CourseEntryDisplay number" ) );
	ActorUtil::SetXYAndOnCommand( &m_textNumber, sGroup );
	AddChild( &m_textNumber );

	m_TextBanner.SetName( "TextBanner" );
	m_TextBanner.Load( THEME->GetMetric( sGroup, "TextBannerType" ) );
	ActorUtil::SetXYAndOnCommand( &m_TextBanner, sGroup );
	m_TextBanner.SetFromString( "", "", "", "", "", "" );
	AddChild( &m_TextBanner );

	// Read before the loop, because ShowsPlayer depends on it.
	m_bSeparateCourseMeters = THEME->GetMetricB( sGroup, "SeparateCourseMeters" );
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const PlayerNumber pn = PlayerNumber( p );
		// Kept from load time, so a player who joins later is not given texts that were not built.
		m_bPlayerTexts[p] = ShowsPlayer( pn );
		if( !m_bPlayerTexts[p] )
			continue;
		// With separate meters player 2's actors are named FootP2 and DifficultyP2; without, the
		// master player's are plain Foot and Difficulty.
		const CStdString sSuffix = m_bSeparateCourseMeters ? ssprintf( "P%i", p + 1 ) : CStdString();

		m_textFoot[p].SetName( "Foot" + sSuffix );
		// The graphic is used as a font of the characters 1 and 0, which is why
		// ShowPlayerDifficulty sets the text "1" to show a foot.
		m_textFoot[p].LoadFromTextureAndChars( THEME->GetPathG( "CourseEntryDisplay difficulty 2x1" ), "10" );
		ActorUtil::SetXYAndOnCommand( &m_textFoot[p], sGroup );
		AddChild( &m_textFoot[p] );

		m_textDifficultyNumber[p].SetName( "Difficulty" + sSuffix );
		m_textDifficultyNumber[p].LoadFromFont( THEME->GetPathF( "Common normal" ) );
		ActorUtil::SetXYAndOnCommand( &m_textDifficultyNumber[p], sGroup );
		AddChild( &m_textDifficultyNumber[p] );
	}

	m_textModifiers.SetName( "Modifiers" );
	m_textModifiers.LoadFromFont( THEME->GetPathF( "Common normal" ) );
	ActorUtil::SetXYAndOnCommand( &m_textModifiers, sGroup );
	AddChild( &m_textModifiers );
}

bool CourseEntryDisplay::ShowsPlayer( PlayerNumber pn ) const
{
	return GAMESTATE->IsHumanPlayer( pn ) && ( m_bSeparateCourseMeters || pn == GAMESTATE->m_MasterPlayerNumber );
}

void CourseEntryDisplay::ShowPlayerDifficulty( PlayerNumber pn, const CStdString &sText, const RageColor &c )
{
	if( !m_bPlayerTexts[pn] )
		return;
	m_textDifficultyNumber[pn].SetText( sText );
	m_textDifficultyNumber[pn].SetDiffuse( c );
	m_textFoot[pn].SetText( "1" );
	m_textFoot[pn].SetDiffuse( c );
}

void CourseEntryDisplay::ShowEntries( int iNum, const TrailEntry *const pEntries[NUM_PLAYERS] )
{
	const PlayerNumber master = GAMESTATE->m_MasterPlayerNumber;
	// Without an entry for the master player the row keeps what it showed before.
	if( master == PLAYER_INVALID || master >= NUM_PLAYERS || pEntries[master] == nullptr )
		return;
	const TrailEntry *pMaster = pEntries[master];

	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const PlayerNumber pn = PlayerNumber( p );
		const TrailEntry *te = pEntries[p];
		if( !GAMESTATE->IsPlayerEnabled( pn ) || te == nullptr )
			continue;
		const Difficulty dcResolved = te->m_pSteps ? te->m_pSteps->GetDifficulty() : DIFFICULTY_INVALID;
		// The colour comes from the chart in use; a difficulty outside the table falls back to
		// white.
		const RageColor cResolved = dcResolved < NUM_DIFFICULTIES ? SongManager::GetDifficultyColor( dcResolved ) : RageColor( 1, 1, 1, 1 );
		if( pMaster->m_bSecret )
		{
			// A secret entry tells no more than the course does: a set difficulty shows "?" in its
			// own colour, meters 9 and 9 show "9", and 8 and 10 show "8-10".
			if( te->m_Difficulty < NUM_DIFFICULTIES )
				ShowPlayerDifficulty( pn, "?", SongManager::GetDifficultyColor( te->m_Difficulty ) );
			else if( te->m_iLowMeter == te->m_iHighMeter )
				ShowPlayerDifficulty( pn, ssprintf( "%d", te->m_iLowMeter ), cResolved );
			else
				ShowPlayerDifficulty( pn, ssprintf( "%d-%d", te->m_iLowMeter, te->m_iHighMeter ), cResolved );
		}
		else
			ShowPlayerDifficulty( pn, te->m_pSteps ? ssprintf( "%d", te->m_pSteps->GetMeter() ) : CStdString( "?" ), cResolved );
	}

	if( pMaster->m_bSecret )
	{
		m_TextBanner.SetFromString( "??????????", "??????????", "", "", "", "" );
		m_TextBanner.SetDiffuse( RageColor( 1, 1, 1, 1 ) );
	}
	else
	{
		m_TextBanner.LoadFromSong( pMaster->m_pSong );
		m_TextBanner.SetDiffuse( SONGMAN ? SONGMAN->GetSongColor( pMaster->m_pSong ) : RageColor( 1, 1, 1, 1 ) );
	}

	m_textNumber.SetText( ssprintf( "%d", iNum ) );
	m_textModifiers.SetText( pMaster->m_sModifiers );
}
