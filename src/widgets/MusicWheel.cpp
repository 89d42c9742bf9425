/*
 * Runs the wheel on which a song, course or mode is chosen. SortList gives one list of records per
 * sort order; SetOpenGroup filters the current one into m_CurWheelItemData, and RebuildWheelItems
 * loads the visible rows from that. ChangeMusic moves the selection, Select acts on the selected
 * record, and UpdateSwitch takes m_WheelState from one state to the next. m_CurWheelItemData holds
 * pointers into the sort lists, so whatever grows or reorders a list must rebuild it before it is
 * used again.
 */
#include "core/global.h"
#include "widgets/MusicWheel.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "core/RandomGenerator.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/SongUtil.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <cmath>
#include <ctime>

// In a sort change, SM_SortOrderChanging goes out when the wheel starts to fly off and
// SM_SortOrderChanged when UpdateSwitch swaps the list; SM_SongChanged follows once the new
// selection is made.
const ScreenMessage SM_SongChanged = ScreenMessageHelpers::ToScreenMessage( "SM_SongChanged" );
const ScreenMessage SM_SortOrderChanging = ScreenMessageHelpers::ToScreenMessage( "SM_SortOrderChanging" );
const ScreenMessage SM_SortOrderChanged = ScreenMessageHelpers::ToScreenMessage( "SM_SortOrderChanged" );

namespace
{
unsigned TimeSeed() { return (unsigned) time( nullptr ); }
// Seeds the shuffle in StartRandom. SetShuffleSeedFn can put in a function with a fixed result to
// make the order repeatable; null brings the clock back.
MusicWheel::ShuffleSeedFn g_pShuffleSeed = &TimeSeed;

// The waits of the roulette's last steps, by the switches left after each.
const float SPIN_DOWN_SECONDS[] = { 0.5f, 1.3f, 0.8f, 0.4f, 0.2f };
const int RANDOM_TRIES = 1000;

const char *SortName( SortOrder so )
{
	// Indexed by the enum value, so the names must stay in the order of SortOrder.
	static const char *const NAMES[NUM_SORT_ORDERS] = { "Preferred", "Group", "Title", "Bpm", "Popularity", "TopGrades", "Artist",
		"Genre", "SongLength", "EasyMeter", "MediumMeter", "HardMeter", "ChallengeMeter", "ModeMenu", "AllCourses", "Nonstop", "Oni",
		"Endless", "Roulette" };
	return so >= 0 && so < NUM_SORT_ORDERS ? NAMES[so] : "Invalid";
}
}

void MusicWheel::SetShuffleSeedFn( ShuffleSeedFn pfn ) { g_pShuffleSeed = pfn != nullptr ? pfn : &TimeSeed; }

MusicWheel::MusicWheel() {}

MusicWheel::~MusicWheel() {}

void MusicWheel::LoadFromMetrics( const CStdString &sType )
{
	WheelBase::LoadFromMetrics( sType );
	ROULETTE_SWITCH_SECONDS.Load( sType, "RouletteSwitchSeconds" );
	ROULETTE_SLOW_DOWN_SWITCHES.Load( sType, "RouletteSlowDownSwitches" );
	NUM_SECTION_COLORS.Load( sType, "NumSectionColors" );
	SONG_REAL_EXTRA_COLOR.Load( sType, "SongRealExtraColor" );
	SORT_MENU_COLOR.Load( sType, "SortMenuColor" );
	SHOW_ROULETTE.Load( sType, "ShowRoulette" );
	SHOW_RANDOM.Load( sType, "ShowRandom" );
	SHOW_PORTAL.Load( sType, "ShowPortal" );
	RANDOM_PICKS_LOCKED_SONGS.Load( sType, "RandomPicksLockedSongs" );
	MOST_PLAYED_SONGS_TO_SHOW.Load( sType, "MostPlayedSongsToShow" );
	MODE_MENU_CHOICE_NAMES.Load( sType, "ModeMenuChoiceNames" );

	// The spin-down takes a random part of N/2 and a table of five waits: a
	// theme's value outside 2-5 would read past the table, so it is clamped.
	m_iRouletteSlowDownSwitches = ROULETTE_SLOW_DOWN_SWITCHES;
	if( m_iRouletteSlowDownSwitches < 2 || m_iRouletteSlowDownSwitches > 5 )
	{
		const int iClamped = std::clamp( m_iRouletteSlowDownSwitches, 2, 5 );
		LOG->Warn( "Metric '%s::RouletteSlowDownSwitches' is %d, outside 2 to 5; using %d", sType.c_str(), m_iRouletteSlowDownSwitches, iClamped );
		m_iRouletteSlowDownSwitches = iClamped;
	}

	// The two vectors run in parallel: entry i of m_asModeMenuChoices is the metric "Choice" plus
	// name i. Both are emptied first so that loading twice does not double them.
	m_asModeMenuChoiceNames.clear();
	m_asModeMenuChoices.clear();
	split( MODE_MENU_CHOICE_NAMES.GetValue(), ",", m_asModeMenuChoiceNames, true );
	for( const CStdString &sName: m_asModeMenuChoiceNames )
		m_asModeMenuChoices.push_back( THEME->GetMetric( sType, "Choice" + sName ) );

	// Headers cycle through the colours, so at least one is needed; a
	// theme's typo costs its other colours, not the start.
	int iNumSectionColors = NUM_SECTION_COLORS;
	if( iNumSectionColors < 1 )
	{
		if( LOG )
			LOG->Warn( "Metric '%s::NumSectionColors' is %d: at least one section colour is needed; 1 is used.", sType.c_str(), iNumSectionColors );
		iNumSectionColors = 1;
	}
	m_SectionColors.clear();
	for( int i = 0; i < iNumSectionColors; ++i )
	{
		ThemeMetric<RageColor> c( sType, ssprintf( "SectionColor%d", i + 1 ) );
		m_SectionColors.push_back( c.GetValue() );
	}
}

bool MusicWheel::IsExtraStage() const
{
	return GAMESTATE != nullptr && ( GAMESTATE->IsExtraStage() || GAMESTATE->IsExtraStage2() );
}

bool MusicWheel::GetExtraStageSong( Song *&pSong, Steps *&pSteps )
{
	ExtraStageOptions opts;
	return GetExtraStageSong( pSong, pSteps, opts );
}

// On false both pointers are null, even if the library had filled in steps without a song, so
// callers need to test only the result.
bool MusicWheel::GetExtraStageSong( Song *&pSong, Steps *&pSteps, ExtraStageOptions &opts )
{
	pSong = nullptr;
	pSteps = nullptr;
	if( !IsExtraStage() || SONGMAN == nullptr )
		return false;
	if( !SONGMAN->GetExtraStageInfo( GAMESTATE->IsExtraStage2(), pSong, pSteps, opts ) || pSong == nullptr )
	{
		pSong = nullptr;
		pSteps = nullptr;
		return false;
	}
	return true;
}

// The course's modifiers replace the players' options and go onto the song
// options; the theme's life setting picks the drain.
void MusicWheel::ApplyExtraStageOptions( const ExtraStageOptions &opts )
{
	if( opts.bApplyModifiers )
	{
		FOREACH_HumanPlayer( pn )
		{
			PlayerOptions &po = GAMESTATE->m_pPlayerState[pn]->m_PlayerOptions;
			po.Init();
			po.FromString( opts.sModifiers );
		}
		GAMESTATE->m_SongOptions.FromString( opts.sModifiers );
	}
	// A drain type outside the known range leaves the current one in place.
	if( opts.iDrainType >= 0 && opts.iDrainType < SongOptions::NUM_DRAIN_TYPES )
		GAMESTATE->m_SongOptions.m_DrainType = opts.iDrainType;
}

// The order of the steps matters. The extra stage sets the current song and difficulties first,
// the sort is settled next, then the lists are reset, and only then is a selection searched for in
// the list that m_SortOrder names.
void MusicWheel::Load( const CStdString &sType )
{
	m_sType = sType;
	LOG->Trace( "MusicWheel::Load('%s')", sType.c_str() );
	LoadFromMetrics( sType );
	ResetState();
	// With no shown records SetOpenGroup has no old selection to follow, and without a portal
	// record the next landing on the portal picks afresh.
	m_CurWheelItemData.clear();
	m_pPortalRecord = nullptr;
	m_pPortalSong = nullptr;
	MakeRows<MusicWheelItem>( "MusicWheelItem" );

	LOG->Trace( "MusicWheel::Load('%s')", sType.c_str() );
	const Song *pCur = GAMESTATE->m_pCurSong;
	LOG->Trace( "Current Song: %s", pCur != nullptr ? pCur->GetSongDir().c_str() : "NULL" );

	SONGMAN->UpdateRankingCourses();
	m_soundChangeSort.Load( THEME->GetPathS( sType + " sort" ) );
	m_soundExpand.Load( THEME->GetPathS( sType + " expand" ), true );
	m_WheelState = STATE_SELECTING_MUSIC;

	// Without an extra-stage song from the library the wheel loads as it
	// does outside an extra stage.
	Song *pExtraSong;
	Steps *pExtraSteps;
	ExtraStageOptions extraOptions;
	if( GetExtraStageSong( pExtraSong, pExtraSteps, extraOptions ) )
	{
		GAMESTATE->m_pCurSong.Set( pExtraSong );
		GAMESTATE->m_pPreferredSong = pExtraSong;
		FOREACH_HumanPlayer( pn )
		{
			GAMESTATE->m_pCurSteps[pn].Set( pExtraSteps );
			if( pExtraSteps != nullptr )
				GAMESTATE->m_PreferredDifficulty[pn].Set( pExtraSteps->GetDifficulty() );
		}
		ApplyExtraStageOptions( extraOptions );
	}

	SortOrder so = GAMESTATE->m_PreferredSortOrder;
	// The mode menu is not a sort to start in. Turning it into SORT_INVALID before the next call
	// still lets a course mode put in its own sort; otherwise the fallback to Group applies.
	if( so == SORT_MODE_MENU )
		so = SORT_INVALID;
	so = ForceAppropriateSort( GAMESTATE->m_PlayMode, so );
	if( so == SORT_INVALID || so < 0 || so >= NUM_SORT_ORDERS )
	{
		// A preferred sort of the mode menu, none, or a course sort outside
		// its play mode would leave no list to show. None is a new game's,
		// not a fault.
		if( GAMESTATE->m_PreferredSortOrder == SORT_INVALID )
			LOG->Trace( "MusicWheel::Load: no sort chosen yet; using Group" );
		else
			LOG->Warn( "MusicWheel::Load: no usable sort (preferred %d); using Group", (int) GAMESTATE->m_PreferredSortOrder );
		so = SORT_GROUP;
	}
	GAMESTATE->m_SortOrder = so;
	// Fills in a preference that was never set; an existing one is kept even where another sort is
	// shown.
	if( GAMESTATE->m_PreferredSortOrder == SORT_INVALID )
		GAMESTATE->m_PreferredSortOrder = so;

	// Titles first: the best lists then start from that order.
	SONGMAN->SortSongsByTitleAndUpdateBestLists();

	// Each sort's list is built when first shown or asked for, from the
	// state as it is here.
	ResetLists();

	m_sLastModeMenuItem = "";
	// Remembers which menu entry matches the present mode, so that SelectModeMenuItem can land on
	// it when the menu is opened.
	for( const WheelItemData &wid: SortList( SORT_MODE_MENU ) )
		if( wid.m_pAction != nullptr && wid.m_pAction->DescribesCurrentModeForAllPlayers() )
		{
			m_sLastModeMenuItem = wid.m_pAction->m_sName;
			break;
		}

	// Drops a current song that needs more stages than remain. With 3 songs per play and stage
	// index 2, a song counting as 2 stages gives 4 > 3 and is cleared; at index 1 it gives 3 and
	// stays.
	if( GAMESTATE->m_pCurSong != nullptr && !GAMESTATE->IsEventMode() && !IsExtraStage() &&
		SongLibrary::GetNumStagesForSong( GAMESTATE->m_pCurSong ) + GAMESTATE->m_iCurrentStageIndex > PREFSMAN->m_iSongsPerPlay )
		GAMESTATE->m_pCurSong.Set( nullptr );

	// With nothing to select, the list is still shown, with all its sections closed.
	if( !SelectCurrentSongOrCourse() )
		SetOpenGroup( "", SORT_INVALID );
	RebuildWheelItems();
	LOG->Trace( "took: %s", m_sBuildTimes.c_str() );
}

// The course modes have one sort each, whatever was asked for. The other modes refuse those sorts
// with SORT_INVALID, which Load replaces by Group.
SortOrder MusicWheel::ForceAppropriateSort( PlayMode pm, SortOrder so )
{
	switch( pm )
	{
	case PLAY_MODE_NONSTOP: return SORT_NONSTOP;
	case PLAY_MODE_ONI: return SORT_ONI;
	case PLAY_MODE_ENDLESS: return SORT_ENDLESS;
	default:
		if( so == SORT_NONSTOP || so == SORT_ONI || so == SORT_ENDLESS )
			return SORT_INVALID;
		return so;
	}
}

// Turns any index into one of a shown record: with 10 records, -1 gives 9 and 12 gives 2. The list
// must not be empty.
int MusicWheel::WrapShown( int i ) const
{
	const int s = (int) m_CurWheelItemData.size();
	ASSERT( s > 0 );
	i %= s;
	return i < 0 ? i + s : i;
}

// Rebuilds the shown list with one section open and keeps the selection on the same item where it
// can. An empty sGroup closes all sections, and SORT_INVALID keeps the current sort.
void MusicWheel::SetOpenGroup( const CStdString &sGroup, SortOrder so )
{
	if( so != SORT_INVALID )
		GAMESTATE->m_SortOrder = so;
	m_sExpandedSectionName = sGroup;

	// Read before the list is cleared below; the copies of its fields are what the search at the
	// end compares.
	const WheelItemData *pOld = m_CurWheelItemData.empty() ? nullptr : m_CurWheelItemData[WrapShown( m_iSelection )];
	// Compare by content: the old record may belong to another sort's list.
	const Song *pOldSong = pOld ? pOld->m_pSong : nullptr;
	const Course *pOldCourse = pOld ? pOld->m_pCourse : nullptr;
	const WheelItemType oldType = pOld ? pOld->m_Type : TYPE_GENERIC;
	const CStdString sOldText = pOld ? pOld->m_sText.str() : CStdString();

	const SortOrder cur = GAMESTATE->m_SortOrder;
	ASSERT( cur >= 0 && cur < NUM_SORT_ORDERS );
	RecordList &from = SortList( cur );
	const bool bRegular = GAMESTATE->m_PlayMode == PLAY_MODE_REGULAR || GAMESTATE->m_PlayMode == PLAY_MODE_INVALID;
	m_CurWheelItemData.clear();
	WheelItemData *pEmpty = nullptr;
	for( WheelItemData &d: from )
	{
		if( d.m_sText == "- EMPTY -" && d.m_Type == TYPE_SECTION )
			pEmpty = &d;
		// Songs and courses under a section header show only while that section is open. Those
		// with an empty section text, as in a list without headers, always show, and so do the
		// other record types.
		if( ( d.m_Type == TYPE_SONG || d.m_Type == TYPE_COURSE ) && !d.m_sText.empty() && d.m_sText != sGroup )
			continue;
		if( !bRegular && d.m_Type == TYPE_SONG && d.m_pSong != nullptr && d.m_pSong->HasOnlyBeginnerSteps() )
			continue;
		m_CurWheelItemData.push_back( &d );
	}
	if( m_CurWheelItemData.empty() )
	{
		// Outside regular play the filter can drop every song: show the
		// placeholder rather than nothing.
		if( pEmpty == nullptr )
		{
			// No filter above drops a section record, so the second pass finds the placeholder and
			// the recursion ends there. It passes SORT_INVALID because the sort has already been
			// stored.
			from.push_back( WheelItemData( TYPE_SECTION, nullptr, "- EMPTY -", nullptr, RageColor( 1, 0, 0, 1 ) ) );
			m_CurWheelItemData.clear();
			// The list grew: its records moved.
			return SetOpenGroup( sGroup, SORT_INVALID );
		}
		m_CurWheelItemData.push_back( pEmpty );
	}

	m_iSelection = 0;
	// Section headers have neither song nor course, so for them the text decides. Songs and
	// courses match without it, since their section text can differ between sorts. If nothing
	// matches, the selection stays at 0.
	if( pOld != nullptr )
		for( int i = 0; i < (int) m_CurWheelItemData.size(); ++i )
		{
			const WheelItemData *p = m_CurWheelItemData[i];
			if( p->m_Type == oldType && p->m_pSong == pOldSong && p->m_pCourse == pOldCourse &&
				( oldType == TYPE_SONG || oldType == TYPE_COURSE || p->m_sText == sOldText ) )
			{
				m_iSelection = i;
				break;
			}
		}
	RebuildWheelItems();
}

// The record in the top row; the selection sits in row NumRows() / 2.
int MusicWheel::FirstShownIndex() const
{
	return m_CurWheelItemData.empty() ? 0 : WrapShown( m_iSelection - NumRows() / 2 );
}

void MusicWheel::LoadRow( int iRow, int iIndex )
{
	// The index may be negative or past the end. A list shorter than the wheel therefore repeats:
	// 3 records on 5 rows with selection 0 show records 1, 2, 0, 1, 2.
	WheelItemData *p = m_CurWheelItemData[WrapShown( iIndex )];
	const bool bExpanded = p->m_Type == TYPE_SECTION && p->m_sText == m_sExpandedSectionName;
	GetMusicRow( iRow )->Load( p, bExpanded );
}

// iDist is how far the selection has just moved, and m_iSelection must already be the new one.
// Rows that stay visible are moved rather than loaded again; a move of a whole wheel or more
// leaves none to keep and loads them all.
void MusicWheel::RebuildWheelItems( int iDist )
{
	ASSERT_M( m_CurWheelItemData.size(), "Assertion 'm_CurWheelItemData.size()' failed" );
	const int n = NumRows();
	// The list may have shrunk since the selection was made.
	if( m_iSelection > (int) m_CurWheelItemData.size() - 1 )
		m_iSelection = 0;
	const int iFirst = m_iSelection - n / 2;
	if( n == 0 )
		return;
	if( iDist == REBUILD_ALL || iDist == 2147483647 || iDist >= n || iDist <= -n )
	{
		for( int i = 0; i < n; ++i )
			LoadRow( i, iFirst + i );
		return;
	}
	if( iDist > 0 )
	{
		// With 5 rows and iDist 2, rows 2 to 4 become rows 0 to 2, and the two that wrapped round
		// are loaded as rows 3 and 4.
		std::rotate( m_WheelBaseItems.begin(), m_WheelBaseItems.begin() + iDist, m_WheelBaseItems.end() );
		for( int i = n - iDist; i < n; ++i )
			LoadRow( i, iFirst + i );
	}
	else if( iDist < 0 )
	{
		// The mirror case: for iDist -1 the last row moves to the top and is loaded as row 0.
		std::rotate( m_WheelBaseItems.begin(), m_WheelBaseItems.end() + iDist, m_WheelBaseItems.end() );
		for( int i = 0; i < -iDist; ++i )
			LoadRow( i, iFirst + i );
	}
}

void MusicWheel::PostSongChanged()
{
	if( SCREENMAN != nullptr )
		SCREENMAN->PostMessageToTopScreen( SM_SongChanged, 0 );
}

void MusicWheel::ChangeMusic( int iDist )
{
	if( m_CurWheelItemData.empty() )
		return;
	m_iSelection = WrapShown( m_iSelection + iDist );
	RebuildWheelItems( iDist );
	// The rows have just shifted by iDist, so the offset grows by as much to keep the picture
	// still. After a step of +1 the new selection is in the middle row but drawn at 0 + 1, where
	// it was before; the wheel has settled when the offset is back at 0.
	m_fPositionOffsetFromSelection += iDist;
	PostSongChanged();
	// A wheel in continuous motion changes music without this sound.
	if( !IsMoving() )
		m_soundChangeMusic.Play();
}

bool MusicWheel::IsSettled() const
{
	return !IsMoving() && ( m_WheelState == STATE_SELECTING_MUSIC || m_WheelState == STATE_LOCKED ) && m_fPositionOffsetFromSelection == 0;
}

void MusicWheel::DrawItem( int i )
{
	const int n = NumRows();
	// The distance from the middle, in rows. In states not listed below, such as flying off before
	// a new sort, the row's position is left as it is.
	const float o = ( i - n / 2 ) + m_fPositionOffsetFromSelection;
	if( std::fabs( o ) <= NUM_WHEEL_ITEMS * 0.5f &&
		( m_WheelState == STATE_SELECTING_MUSIC || m_WheelState == STATE_ROULETTE_SPINNING ||
		  m_WheelState == STATE_ROULETTE_SLOWING_DOWN || m_WheelState == STATE_RANDOM_SPINNING ) )
		SetItemPosition( *m_WheelBaseItems[i], o );
	WheelBase::DrawItem( i, m_WheelBaseItems[i], o );
}

void MusicWheel::UpdateScrollbar()
{
	const int n = NumRows();
	const int s = (int) m_CurWheelItemData.size();
	if( n >= s || s == 0 )
	{
		m_ScrollBar.SetPercentage( 0, 1 );
		return;
	}
	// Taking off the offset lets the bar glide with the rows instead of jumping. With 100 records,
	// 10 rows and a settled selection of 50 the bar covers 0.45 to 0.55; at selection 0 it runs
	// from -0.05 to 0.05.
	const float fCentre = ( m_iSelection - m_fPositionOffsetFromSelection ) / s;
	const float fHalf = ( float( n ) / s ) * 0.5f;
	m_ScrollBar.SetPercentage( fCentre - fHalf, fCentre + fHalf );
}

void MusicWheel::UpdateItems( float fDeltaTime ) { WheelBase::UpdateItems( fDeltaTime ); }
void MusicWheel::TweenOnScreenItems( bool bChangingSort ) { WheelBase::TweenOnScreenItems( bChangingSort ); }
void MusicWheel::TweenOffScreenItems( bool bChangingSort ) { WheelBase::TweenOffScreenItems( bChangingSort ); }

const WheelItemData *MusicWheel::GetSelectedData() const
{
	return m_CurWheelItemData.empty() ? nullptr : m_CurWheelItemData[WrapShown( m_iSelection )];
}

WheelItemType MusicWheel::GetSelectedType() const
{
	const WheelItemData *p = GetSelectedData();
	return p ? p->m_Type : TYPE_GENERIC;
}

Course *MusicWheel::GetSelectedCourse() const
{
	const WheelItemData *p = GetSelectedData();
	return p ? p->m_pCourse : nullptr;
}

CStdString MusicWheel::GetSelectedSection() const
{
	const WheelItemData *p = GetSelectedData();
	return p ? p->m_sText.str() : CStdString();
}

Song *MusicWheel::GetSelectedSong()
{
	const WheelItemData *p = GetSelectedData();
	if( p == nullptr )
		return nullptr;
	if( p->m_Type != TYPE_PORTAL )
	{
		// Asking while another record is selected forgets the pick, so a return to the portal
		// draws a new song.
		m_pPortalRecord = nullptr;
		return p->m_pSong;
	}
	// One pick per landing: the screen asks more than once, and the song
	// it shows must be the one played.
	if( m_pPortalRecord != p )
	{
		m_pPortalRecord = p;
		m_pPortalSong = PickRandomSong();
	}
	return m_pPortalSong;
}

// UpdateSwitch does nothing in this state, so the wheel does not leave it by itself. StartRoulette
// and StartRandom therefore make sure of a song before they let the wheel get here.
void MusicWheel::Lock()
{
	m_WheelState = STATE_LOCKED;
	m_fTimeLeftInState = 0;
	if( SCREENMAN != nullptr )
		SCREENMAN->PlayStartSound();
	m_fLockedWheelVelocity = 0;
}

// True means that the selected record is a song, portal or course and the caller can go on with
// it. False means the call was used up here, by opening a section, starting or stopping a spin or
// changing the sort, or was ignored. A locked wheel is not turned away, so the song a spin ended
// on is confirmed by the next call.
bool MusicWheel::Select()
{
	LOG->Trace( "MusicWheel::Select()" );
	if( m_WheelState == STATE_FLYING_OFF_BEFORE_NEXT_SORT || m_WheelState == STATE_ROULETTE_SLOWING_DOWN )
		return false;
	m_iMoving = 0;

	if( m_WheelState == STATE_ROULETTE_SPINNING )
	{
		m_WheelState = STATE_ROULETTE_SLOWING_DOWN;
		const int iHalf = m_iRouletteSlowDownSwitches / 2;
		// The clamp in LoadFromMetrics keeps iHalf at 1 or 2. A setting of 5 gives 2 + 1 + (0 or
		// 1), so 3 or 4 steps; a setting of 2 gives exactly 2.
		m_iSwitchesLeftInSpinDown = iHalf + 1 + g_RandomNumberGenerator( iHalf );
		m_fTimeLeftInState = 0.1f;
		return false;
	}
	if( m_WheelState == STATE_RANDOM_SPINNING )
	{
		// At least 0.3 of a row is left to travel when the wheel locks.
		m_fPositionOffsetFromSelection = std::max( m_fPositionOffsetFromSelection, 0.3f );
		Lock();
		PostSongChanged();
		return false;
	}

	const WheelItemData *p = GetSelectedData();
	if( p == nullptr )
		return false;
	switch( p->m_Type )
	{
	case TYPE_SECTION:
	{
		// Selecting the open section closes it; selecting another opens that one in its place.
		const CStdString sName = m_sExpandedSectionName == p->m_sText ? CStdString() : p->m_sText.str();
		m_soundExpand.Play();
		SetOpenGroup( sName, SORT_INVALID );
		return false;
	}
	case TYPE_SONG:
	case TYPE_PORTAL:
	case TYPE_COURSE:
		return true;
	case TYPE_ROULETTE:
		StartRoulette();
		return false;
	case TYPE_RANDOM:
		StartRandom();
		return false;
	case TYPE_SORT:
	{
		ASSERT( p->m_pAction != nullptr );
		// A copy, so the name stored after the sort change does not depend on the record. The
		// command is applied first because ChangeSort is given the preferred sort as it stands
		// afterwards.
		const GameCommand cmd = *p->m_pAction;
		LOG->Trace( "New sort order selected: %s - %s", p->GetLabel().c_str(), SortName( cmd.m_SortOrder ) );
		cmd.ApplyToAllPlayers();
		ChangeSort( GAMESTATE->m_PreferredSortOrder );
		m_sLastModeMenuItem = cmd.m_sName;
		return false;
	}
	default:
		FAIL_M( ssprintf( "MusicWheel::Select: record type %d", (int) p->m_Type ) );
	}
}

// A sort change runs from flying off to flying on to selecting. Tweening on screen leads to
// selecting or, for an extra stage, to the lock; tweening off leads to waiting off screen. A
// slowing roulette comes back here for each of its steps until it locks.
void MusicWheel::UpdateSwitch()
{
	switch( m_WheelState )
	{
	case STATE_SELECTING_MUSIC:
		m_fTimeLeftInState = 0;
		break;
	case STATE_FLYING_OFF_BEFORE_NEXT_SORT:
	{
		// ChangeSort has already changed m_SortOrder, but the shown records are still those of the
		// old sort. The song has to be read now, before SetOpenGroup replaces them, to open its
		// section in the new list.
		const WheelItemData *pSel = GetSelectedData();
		Song *pPrev = pSel ? pSel->m_pSong : nullptr;
		if( SCREENMAN != nullptr )
			SCREENMAN->PostMessageToTopScreen( SM_SortOrderChanged, 0 );
		const SortOrder so = GAMESTATE->m_SortOrder;
		// Songs have section names under the song sorts only: a change to a
		// course sort or the roulette list from a song opens no section.
		const bool bSongSort = so >= 0 && so <= SORT_CHALLENGE_METER;
		SetOpenGroup( bSongSort ? SongUtil::GetSectionNameFromSongAndSort( pPrev, so ) : CStdString(), SORT_INVALID );
		m_iSelection = 0;
		if( so == SORT_MODE_MENU )
			SelectModeMenuItem();
		else
			SelectCurrentSongOrCourse();
		Difficulty dc = DIFFICULTY_INVALID;
		switch( so )
		{
		case SORT_EASY_METER: dc = DIFFICULTY_EASY; break;
		case SORT_MEDIUM_METER: dc = DIFFICULTY_MEDIUM; break;
		case SORT_HARD_METER: dc = DIFFICULTY_HARD; break;
		case SORT_CHALLENGE_METER: dc = DIFFICULTY_CHALLENGE; break;
		default: break;
		}
		// Sorting by one difficulty's meter also makes that difficulty the preferred one of every
		// enabled player.
		if( dc != DIFFICULTY_INVALID )
			FOREACH_EnabledPlayer( pn )
				GAMESTATE->m_PreferredDifficulty[pn].Set( dc );
		PostSongChanged();
		RebuildWheelItems();
		TweenOnScreen( true );
		m_WheelState = STATE_FLYING_ON_AFTER_NEXT_SORT;
		if( SCREENMAN != nullptr )
			SCREENMAN->ZeroNextUpdate();
		break;
	}
	case STATE_FLYING_ON_AFTER_NEXT_SORT:
		m_WheelState = STATE_SELECTING_MUSIC;
		break;
	case STATE_TWEENING_ON_SCREEN:
		m_fTimeLeftInState = 0;
		// Only an extra stage with its song from the library locks.
		if( ( GAMESTATE->IsExtraStage() && !PREFSMAN->m_bPickExtraStage ) || GAMESTATE->IsExtraStage2() )
		{
			Song *pSong;
			Steps *pSteps;
			if( GetExtraStageSong( pSong, pSteps ) )
			{
				Lock();
				break;
			}
		}
		m_WheelState = STATE_SELECTING_MUSIC;
		break;
	case STATE_TWEENING_OFF_SCREEN:
		m_WheelState = STATE_WAITING_OFF_SCREEN;
		m_fTimeLeftInState = 0;
		break;
	case STATE_WAITING_OFF_SCREEN:
	case STATE_ROULETTE_SPINNING:
	case STATE_RANDOM_SPINNING:
	case STATE_LOCKED:
		break;
	case STATE_ROULETTE_SLOWING_DOWN:
		// The test comes before the countdown, so the wait after the last step still runs out
		// before the lock.
		if( m_iSwitchesLeftInSpinDown == 0 )
		{
			Lock();
			PostSongChanged();
			break;
		}
		// Counted down before the table is read, so the index is the number of steps still to
		// come. Starting with 3, the waits are 0.8, 1.3 and 0.5 seconds; starting with 4, a wait
		// of 0.4 comes before them.
		--m_iSwitchesLeftInSpinDown;
		ASSERT_M( m_iSwitchesLeftInSpinDown >= 0 && m_iSwitchesLeftInSpinDown <= 4,
			"Assertion 'm_iSwitchesLeftInSpinDown >= 0 && m_iSwitchesLeftInSpinDown <= 4' failed" );
		m_fTimeLeftInState = SPIN_DOWN_SECONDS[m_iSwitchesLeftInSpinDown];
		LOG->Trace( "m_iSwitchesLeftInSpinDown id %d, m_fTimeLeftInState is %f", m_iSwitchesLeftInSpinDown, m_fTimeLeftInState );
		// The last two steps go either way at random, so together they move the wheel by -2, 0 or
		// +2.
		if( m_iSwitchesLeftInSpinDown < 2 )
			ChangeMusic( g_RandomNumberGenerator() >= 0.5f ? +1 : -1 );
		else
			ChangeMusic( +1 );
		break;
	default:
		FAIL_M( ssprintf( "MusicWheel::UpdateSwitch: state %d", (int) m_WheelState ) );
	}
}

// Only starts the change: the new list appears when UpdateSwitch leaves the flying-off state.
// False means nothing was started, because the sort is already current, the mode menu has fewer
// than two entries or the wheel is busy.
bool MusicWheel::ChangeSort( SortOrder so )
{
	ASSERT_M( so < NUM_SORT_ORDERS, "Assertion 'new_so < NUM_SORT_ORDERS' failed" );
	if( so == GAMESTATE->m_SortOrder )
		return false;
	if( so == SORT_MODE_MENU && SortList( SORT_MODE_MENU ).size() < 2 )
		return false;
	if( m_WheelState != STATE_SELECTING_MUSIC && m_WheelState != STATE_FLYING_ON_AFTER_NEXT_SORT )
		return false;

	if( SCREENMAN != nullptr )
		SCREENMAN->PostMessageToTopScreen( SM_SortOrderChanging, 0 );
	m_soundChangeSort.Play();
	TweenOffScreen( true );
	// Song sorts are remembered as the preference. The mode menu, the course sorts and the
	// roulette list come later in the enum and are shown without replacing it.
	if( so <= SORT_CHALLENGE_METER )
		GAMESTATE->m_PreferredSortOrder = so;
	GAMESTATE->m_SortOrder = so;
	m_WheelState = STATE_FLYING_OFF_BEFORE_NEXT_SORT;
	return true;
}

bool MusicWheel::NextSort()
{
	if( GAMESTATE->m_SortOrder == SORT_MODE_MENU )
		return false;
	static const SortOrder CYCLE[] = { SORT_GROUP, SORT_TITLE, SORT_BPM, SORT_POPULARITY, SORT_ARTIST, SORT_GENRE, SORT_SONG_LENGTH };
	const int n = ARRAYLEN( CYCLE );
	// Used for a sort outside the cycle, such as a meter sort. Within it the last entry wraps
	// round, so song length leads back to group.
	SortOrder next = SORT_TITLE;
	for( int i = 0; i < n; ++i )
		if( CYCLE[i] == GAMESTATE->m_SortOrder )
			next = CYCLE[( i + 1 ) % n];
	return ChangeSort( next );
}

void MusicWheel::StartRoulette()
{
	// Without a song to land on (none of this style, or every one locked)
	// the spin would lock the wheel on the empty list's placeholder for
	// good: the wheel stays as it is.
	const RecordList &roulette = SortList( SORT_ROULETTE );
	if( std::none_of( roulette.begin(), roulette.end(), []( const WheelItemData &d ) { return d.m_Type == TYPE_SONG; } ) )
	{
		LOG->Trace( "MusicWheel::StartRoulette: no song to spin over" );
		return;
	}
	if( MESSAGEMAN != nullptr )
		MESSAGEMAN->Broadcast( "StartRoulette" );
	m_WheelState = STATE_ROULETTE_SPINNING;
	m_iMoving = 1;
	m_fTimeBeforeMovingBegins = 0;
	// Switches per second: 0.1 seconds a switch gives a speed of 10.
	m_fSpinSpeed = 1.0f / ROULETTE_SWITCH_SECONDS;
	SetOpenGroup( "", SORT_ROULETTE );
}

void MusicWheel::StartRandom()
{
	if( MESSAGEMAN != nullptr )
		MESSAGEMAN->Broadcast( "StartRandom" );
	if( RANDOM_PICKS_LOCKED_SONGS )
	{
		RecordList &v = SortList( SORT_ROULETTE );
		RandomGenerator rng( (int) g_pShuffleSeed() );
		// Fisher-Yates over the engine's generator, reproducible per seed.
		for( int i = (int) v.size() - 1; i > 0; --i )
			std::swap( v[i], v[rng( i + 1 )] );
		m_CurWheelItemData.clear(); // pointed into the shuffled list
		SetOpenGroup( "", SORT_ROULETTE );
	}
	else
		SetOpenGroup( "", GAMESTATE->m_PreferredSortOrder );

	m_iMoving = -1;
	m_fTimeBeforeMovingBegins = 0;
	m_fSpinSpeed = 20.0f / ROULETTE_SWITCH_SECONDS;
	m_WheelState = STATE_RANDOM_SPINNING;

	// Moves the selection to the pick and opens its section; it fails when the pick is null or not
	// in the current sort's list.
	if( !SelectSong( PickRandomSong() ) )
	{
		// No song to land on: back to choosing, not locked on no song.
		m_iMoving = 0;
		m_WheelState = STATE_SELECTING_MUSIC;
		RebuildWheelItems();
		return;
	}
	// In STATE_RANDOM_SPINNING this stops the motion and locks the wheel, so a random choice is
	// made and locked within this one call.
	Select();
	RebuildWheelItems();
}

// Draws records at random and loosens the conditions as tries fail. At first the song must be in
// the open section and have steps for every human player's preferred difficulty. The section is
// dropped from try 250, the difficulties from try 500, and from try 900 songs with only beginner
// steps count too. The result can be null.
Song *MusicWheel::PickRandomSong()
{
	std::vector<Difficulty> vDifficulties;
	FOREACH_HumanPlayer( pn )
	{
		const Difficulty dc = GAMESTATE->m_PreferredDifficulty[pn];
		// No difficulty and edits put no condition on the song.
		if( dc == DIFFICULTY_INVALID || dc == DIFFICULTY_EDIT )
			continue;
		vDifficulties.push_back( dc );
	}
	CStdString sGroup = m_sExpandedSectionName;
	const RecordList &from = SortList( GAMESTATE->m_SortOrder );
	const StepsType st = GAMESTATE->GetCurrentStyle() ? GAMESTATE->GetCurrentStyle()->m_StepsType : STEPS_TYPE_INVALID;
	if( from.empty() )
		return nullptr;
	for( int iTry = 0; iTry < RANDOM_TRIES; ++iTry )
	{
		if( iTry == 250 )
			sGroup = "";
		if( iTry == 500 )
			vDifficulties.clear();
		const WheelItemData &d = from[g_RandomNumberGenerator( (int) from.size() )];
		if( d.m_Type != TYPE_SONG || d.m_pSong == nullptr || d.m_pSong->IsCustomSong() )
			continue;
		if( !sGroup.empty() && d.m_sText != sGroup )
			continue;
		if( iTry < 900 && d.m_pSong->HasOnlyBeginnerSteps() )
			continue;
		bool bAll = true;
		for( Difficulty dc: vDifficulties )
			if( !d.m_pSong->HasStepsTypeAndDifficulty( st, dc ) )
				bAll = false;
		if( bAll )
			return d.m_pSong;
	}
	LOG->Warn( "Couldn't find any songs" );
	// The first record may be a section header without a song, so this too can be null;
	// StartRandom then goes back to choosing.
	return from[0].m_pSong;
}

bool MusicWheel::IsRouletting() const
{
	return m_WheelState == STATE_ROULETTE_SPINNING || m_WheelState == STATE_ROULETTE_SLOWING_DOWN || m_WheelState == STATE_RANDOM_SPINNING;
}

void MusicWheel::FinishTweenNow()
{
	FinishTweening();
	for( WheelItemBase *p: m_WheelBaseItems )
		p->FinishTweening();
	m_WheelState = STATE_SELECTING_MUSIC;
	m_fTimeLeftInState = 0;
}

void MusicWheel::RefreshGrades()
{
	for( int i = 0; i < NumRows(); ++i )
		GetMusicRow( i )->RefreshGrades();
}

// Searches the sort's whole list, closed sections included, because the wanted record may not be
// shown yet. The first match decides which section is opened.
bool MusicWheel::SelectRecord( const std::function<bool( const WheelItemData & )> &matches )
{
	const RecordList &from = SortList( GAMESTATE->m_SortOrder );
	for( const WheelItemData &d: from )
	{
		if( !matches( d ) )
			continue;
		SetOpenGroup( d.m_sText, SORT_INVALID );
		// Runs from the end, so if several shown records match, the last one is selected.
		for( int i = (int) m_CurWheelItemData.size() - 1; i >= 0; --i )
			if( matches( *m_CurWheelItemData[i] ) )
			{
				m_iSelection = i;
				break;
			}
		RebuildWheelItems();
		return true;
	}
	return false;
}

bool MusicWheel::SelectSong( const Song *pSong )
{
	// Section headers have a null song, so a null argument would match one of them.
	return pSong != nullptr && SelectRecord( [pSong]( const WheelItemData &d ) { return d.m_pSong == pSong; } );
}

bool MusicWheel::SelectCourse( const Course *pCourse )
{
	if( pCourse == nullptr )
		return false;
	// Becomes the current course even if the search below does not find it in this sort.
	GAMESTATE->m_pCurCourse.Set( const_cast<Course *>( pCourse ) );
	return SelectRecord( [pCourse]( const WheelItemData &d ) { return d.m_pCourse == pCourse; } );
}

// Looks through the shown records only and sets just the selection; the rows are not reloaded
// here.
bool MusicWheel::SelectSection( const CStdString &sSection )
{
	for( int i = 0; i < (int) m_CurWheelItemData.size(); ++i )
		if( m_CurWheelItemData[i]->m_sText == sSection )
		{
			m_iSelection = i;
			return true;
		}
	return false;
}

// Finds the entry by its command's name. The rows were filled by SetOpenGroup before the selection
// is set, so the caller has to rebuild them, as UpdateSwitch does.
bool MusicWheel::SelectModeMenuItem()
{
	const RecordList &from = SortList( GAMESTATE->m_SortOrder );
	for( const WheelItemData &d: from )
	{
		if( d.m_pAction == nullptr || d.m_pAction->m_sName != m_sLastModeMenuItem )
			continue;
		SetOpenGroup( d.m_sText, SORT_INVALID );
		for( int i = 0; i < (int) m_CurWheelItemData.size(); ++i )
			if( m_CurWheelItemData[i]->m_pAction != nullptr && m_CurWheelItemData[i]->m_pAction->m_sName == m_sLastModeMenuItem )
			{
				m_iSelection = i;
				break;
			}
		return true;
	}
	return false;
}

// Tries the preferred song, the current song, the preferred course and the current course in that
// order. Each can fail by not being in the current sort's list; then the first record with a song
// or a course is taken. False means that the list has neither.
bool MusicWheel::SelectCurrentSongOrCourse()
{
	if( GAMESTATE->m_pPreferredSong != nullptr && SelectSong( GAMESTATE->m_pPreferredSong ) )
		return true;
	if( GAMESTATE->m_pCurSong != nullptr && SelectSong( GAMESTATE->m_pCurSong ) )
		return true;
	if( GAMESTATE->m_pPreferredCourse != nullptr && SelectCourse( GAMESTATE->m_pPreferredCourse ) )
		return true;
	if( GAMESTATE->m_pCurCourse != nullptr && SelectCourse( GAMESTATE->m_pCurCourse ) )
		return true;
	for( const WheelItemData &d: SortList( GAMESTATE->m_SortOrder ) )
	{
		if( d.m_pSong != nullptr )
			return SelectSong( d.m_pSong );
		if( d.m_pCourse != nullptr )
			return SelectCourse( d.m_pCourse );
	}
	LOG->Trace( "MusicWheel::MusicWheel() - No selectable songs or courses found in WheelData" );
	return false;
}
