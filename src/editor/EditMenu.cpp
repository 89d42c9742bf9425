/*
 * Runs the chooser that picks a group, song, chart and action before the step editor. Each row has
 * an index in m_iSelection into its list, and the lists depend on the rows above them. A change
 * goes through OnRowValueChanged, which falls from the changed row's case through the later ones
 * and so rebuilds what lies below from the new choice. The getters at the end assert that the
 * index fits the list, so code calling them must first rule out an empty list. The theme's edit
 * mode decides which songs, charts and actions are offered.
 */
#include "core/global.h"
#include "editor/EditMenu.h"
#include "actors/ActorUtil.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "core/EnumHelper.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "gamestate/UnlockManager.h"
#include "songs/BannerCache.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/SongUtil.h"
#include "themes/CommonMetrics.h"
#include "themes/ThemeManager.h"
#include <algorithm>

static const char *const EditMenuRowNames[] = { "Group", "Song", "StepsType", "Steps", "SourceStepsType", "SourceSteps", "Action" };
DEFINE_ENUM_TO_STRING( EditMenuRow, NUM_EDIT_MENU_ROWS )
DEFINE_STRING_TO_ENUM( EditMenuRow, NUM_EDIT_MENU_ROWS )
DEFINE_ENUM_TO_THEMED_STRING( EditMenuRow )

static const char *const EditMenuActionNames[] = { "Edit", "Delete", "Create" };
DEFINE_ENUM_TO_STRING( EditMenuAction, NUM_EDIT_MENU_ACTIONS )
DEFINE_STRING_TO_ENUM( EditMenuAction, NUM_EDIT_MENU_ACTIONS )
DEFINE_ENUM_TO_THEMED_STRING( EditMenuAction )

namespace
{
const char *const GROUP = "EditMenu";

bool LessByDescription( const Steps *a, const Steps *b )
{
	return a->GetDescription().CompareNoCase( b->GetDescription() ) < 0;
}

void GetEditsSorted( const Song *pSong, StepsType st, std::vector<Steps *> &out )
{
	pSong->GetSteps( out, st, DIFFICULTY_EDIT );
	// Stable, so edits with equal names, case ignored, keep the order GetSteps gave them.
	std::stable_sort( out.begin(), out.end(), LessByDescription );
}

CStdString EditText( const Steps *pSteps )
{
	return pSteps->GetDescription() + " (" + DifficultyToThemedString( DIFFICULTY_EDIT ) + ")";
}
} // namespace

// Read from the theme on each call. The assertion stops an unknown value here, before callers
// compare it with the mode constants and take a wrong branch.
int EditMenu::EditMode()
{
	const int iEditMode = THEME->GetMetricI( "Common", "EditMode" );
	ASSERT_M( iEditMode >= 0 && iEditMode < NUM_EDIT_MODES, ssprintf( "EditMode %d is not 0, 1 or 2", iEditMode ) );
	return iEditMode;
}

void EditMenu::GetSongsToShowForGroup( const CStdString &sGroup, std::vector<Song *> &out )
{
	out.clear();
	if( SONGMAN == nullptr )
		return;
	std::vector<Song *> vpAll;
	SONGMAN->GetSongsOfGroup( sGroup, vpAll );
	// Full mode keeps locked songs and songs with nothing but beginner charts; the other two modes
	// drop both. Without an unlock manager no song counts as locked.
	const bool bFilter = EditMode() != EDIT_MODE_FULL;
	for( Song *pSong: vpAll )
	{
		if( bFilter && ( ( UNLOCKMAN && UNLOCKMAN->SongIsLocked( pSong ) ) || pSong->HasOnlyBeginnerSteps() ) )
			continue;
		out.push_back( pSong );
	}
	SongUtil::SortSongPointerArrayByTitle( out );
}

void EditMenu::GetStepsToShow( const Song *pSong, StepsType st, std::vector<StepsAndDifficulty> &out )
{
	out.clear();
	if( pSong == nullptr )
		return;
	// For the ordinary difficulties, full mode adds an entry each, with a null chart where none is
	// available, so position d holds difficulty d. Practice mode adds just the charts that exist
	// and aren't locked, and home mode adds none.
	const int iEditMode = EditMode();
	for( int d = 0; d < DIFFICULTY_EDIT; ++d )
	{
		Steps *pSteps = pSong->GetStepsByDifficulty( st, (Difficulty) d );
		if( pSteps && Song::IsStepsLocked( pSong, pSteps ) )
			pSteps = nullptr;
		if( iEditMode == EDIT_MODE_FULL || ( iEditMode == EDIT_MODE_PRACTICE && pSteps ) )
			out.push_back( { pSteps, (Difficulty) d } );
	}
	std::vector<Steps *> vpEdits;
	GetEditsSorted( pSong, st, vpEdits );
	for( Steps *p: vpEdits )
		out.push_back( { p, DIFFICULTY_EDIT } );
	// The closing entry stands for an edit still to be made. With two edits, home mode gives three
	// entries: both edits, then the empty one. Practice mode can't create charts, so its list may
	// stay empty.
	if( iEditMode != EDIT_MODE_PRACTICE )
		out.push_back( { nullptr, DIFFICULTY_EDIT } );
}

// SelectFromGameState comes after the actors and lists are set up, because it writes the texts and
// searches the groups and steps types.
EditMenu::EditMenu()
{
	if( LOG )
		LOG->Trace( "EditMenu::EditMenu()" );
	SetName( "EditMenu" );

	// Banners and meters first: the texts are drawn over them.
	m_GroupBanner.SetName( "GroupBanner" );
	m_GroupBanner.ScaleToClipped( THEME->GetMetricF( GROUP, "GroupBannerWidth" ), THEME->GetMetricF( GROUP, "GroupBannerHeight" ) );
	ActorUtil::SetXYFromMetrics( &m_GroupBanner, GROUP );
	AddChild( &m_GroupBanner );
	m_SongBanner.SetName( "SongBanner" );
	m_SongBanner.ScaleToClipped( THEME->GetMetricF( GROUP, "SongBannerWidth" ), THEME->GetMetricF( GROUP, "SongBannerHeight" ) );
	ActorUtil::SetXYFromMetrics( &m_SongBanner, GROUP );
	AddChild( &m_SongBanner );
	m_SongTextBanner.SetName( "SongTextBanner" );
	m_SongTextBanner.Load( "TextBanner" );
	ActorUtil::SetXYFromMetrics( &m_SongTextBanner, GROUP );
	AddChild( &m_SongTextBanner );
	for( DifficultyMeter *p: { &m_Meter, &m_SourceMeter } )
	{
		p->SetName( p == &m_Meter ? "Meter" : "SourceMeter" );
		p->Load( "EditDifficultyMeter" );
		ActorUtil::SetXYFromMetrics( p, GROUP );
		AddChild( p );
	}

	for( int i = 0; i < 2; ++i )
	{
		m_sprArrows[i].Load( THEME->GetPath( EC_GRAPHICS, GROUP, i == 0 ? "left" : "right" ) );
		m_sprArrows[i].SetX( THEME->GetMetricF( GROUP, ssprintf( "Arrows%dX", i + 1 ) ) );
		AddChild( &m_sprArrows[i] );
	}
	const CStdString sLabelOn = THEME->GetMetric( GROUP, "RowLabelOnCommand" ), sValueOn = THEME->GetMetric( GROUP, "RowValueOnCommand" );
	for( int r = 0; r < NUM_EDIT_MENU_ROWS; ++r )
	{
		// Metrics count rows from 1 and the enum from 0: ROW_GROUP reads Row1Y, ROW_ACTION Row7Y.
		const float fY = THEME->GetMetricF( GROUP, ssprintf( "Row%dY", r + 1 ) );
		m_textLabel[r].LoadFromFont( THEME->GetPath( EC_FONTS, GROUP, "title" ) );
		m_textLabel[r].SetXY( THEME->GetMetricF( GROUP, "RowLabelsX" ), fY );
		m_textLabel[r].SetText( EditMenuRowToThemedString( (EditMenuRow) r ) );
		m_textLabel[r].RunCommands( sLabelOn );
		AddChild( &m_textLabel[r] );
		m_textValue[r].LoadFromFont( THEME->GetPath( EC_FONTS, GROUP, "value" ) );
		m_textValue[r].SetXY( THEME->GetMetricF( GROUP, ssprintf( "RowValue%dX", r + 1 ) ), fY );
		m_textValue[r].RunCommands( sValueOn );
		AddChild( &m_textValue[r] );
	}

	m_soundChangeRow.Load( THEME->GetPath( EC_SOUNDS, GROUP, "row" ) );
	m_soundChangeValue.Load( THEME->GetPath( EC_SOUNDS, GROUP, "value" ) );

	// Groups whose song list would be empty are left out.
	std::vector<CStdString> asGroups;
	if( SONGMAN )
		SONGMAN->GetSongGroupNames( asGroups );
	for( const CStdString &sGroup: asGroups )
	{
		std::vector<Song *> v;
		GetSongsToShowForGroup( sGroup, v );
		if( !v.empty() )
			m_sGroups.push_back( sGroup );
	}
	m_StepsTypes = CommonMetrics::STEPS_TYPES_TO_SHOW.GetValue();

	SelectFromGameState();
	// Banners cached for loading on demand are read while the menu shows them.
	if( BANNERCACHE )
		BANNERCACHE->AcquireBanners();
}

EditMenu::~EditMenu()
{
	if( BANNERCACHE )
		BANNERCACHE->ReleaseBanners();
}

// Signed, so that for an empty list CanMoveRight compares 0 with -1 and refuses.
int EditMenu::RowCount( EditMenuRow row ) const
{
	switch( row )
	{
	case ROW_GROUP: return (int) m_sGroups.size();
	case ROW_SONG: return (int) m_pSongs.size();
	case ROW_STEPS_TYPE:
	case ROW_SOURCE_STEPS_TYPE: return (int) m_StepsTypes.size();
	case ROW_STEPS: return (int) m_vpSteps.size();
	case ROW_SOURCE_STEPS: return (int) m_vpSourceSteps.size();
	case ROW_ACTION: return (int) m_Actions.size();
	default: FAIL_M( ssprintf( "Invalid edit menu row %d", (int) row ) );
	}
}

void EditMenu::UpdateArrows()
{
	const bool abCan[2] = { CanMoveLeft(), CanMoveRight() };
	for( int i = 0; i < 2; ++i )
	{
		m_sprArrows[i].SetDiffuse( THEME->GetMetricC( GROUP, abCan[i] ? "ArrowsEnabledColor" : "ArrowsDisabledColor" ) );
		m_sprArrows[i].EnableAnimation( abCan[i] );
	}
}

void EditMenu::MoveToRow( EditMenuRow row )
{
	m_SelectedRow = row;
	const float fY = THEME->GetMetricF( GROUP, ssprintf( "Row%dY", row + 1 ) );
	for( Sprite &s: m_sprArrows )
		s.SetY( fY );
	UpdateArrows();
}

// Ask CanMoveUp first: there is no check here, and from ROW_GROUP the subtraction gives -1.
void EditMenu::MoveUp()
{
	// An existing chart needs no source and the two source rows are hidden, so the cursor jumps
	// over them. MoveDown mirrors this.
	const bool bSkipSource = m_SelectedRow == ROW_ACTION && HasChart();
	MoveToRow( bSkipSource ? ROW_STEPS : (EditMenuRow) ( m_SelectedRow - 1 ) );
	m_soundChangeRow.PlayRandom();
}

void EditMenu::MoveDown()
{
	const bool bSkipSource = m_SelectedRow == ROW_STEPS && HasChart();
	MoveToRow( bSkipSource ? ROW_ACTION : (EditMenuRow) ( m_SelectedRow + 1 ) );
	m_soundChangeRow.PlayRandom();
}

// The callers have checked the range. The index must change before OnRowValueChanged runs, as that
// reads the choice from it.
void EditMenu::ChangeSelection( int iDir )
{
	m_iSelection[m_SelectedRow] += iDir;
	OnRowValueChanged( m_SelectedRow );
	m_soundChangeValue.PlayRandom();
}

void EditMenu::MoveLeft()
{
	if( CanMoveLeft() )
		ChangeSelection( -1 );
}

void EditMenu::MoveRight()
{
	if( CanMoveRight() )
		ChangeSelection( +1 );
}

// Refreshes the given row and, by falling through, the rows below it, so the order of the cases is
// part of the logic: each may use lists built by an earlier one. A change of the source steps row
// leaves songs and charts alone and redoes the source text, its meter and the actions.
void EditMenu::OnRowValueChanged( EditMenuRow row )
{
	// This can come before the rebuild as long as the cursor is on the changed row or above it: a
	// case refills lists of lower rows, not its own.
	UpdateArrows();
	const int iEditMode = EditMode();
	switch( row )
	{
	case ROW_GROUP:
		if( m_sGroups.empty() )
		{
			m_textValue[ROW_GROUP].SetText( "" );
			m_pSongs.clear();
		}
		else
		{
			const CStdString sGroup = GetSelectedGroup();
			m_textValue[ROW_GROUP].SetText( SONGMAN ? SONGMAN->ShortenGroupName( sGroup ) : sGroup );
			m_GroupBanner.LoadFromGroup( sGroup );
			m_GroupBanner.ScaleToClipped( THEME->GetMetricF( GROUP, "GroupBannerWidth" ), THEME->GetMetricF( GROUP, "GroupBannerHeight" ) );
			GetSongsToShowForGroup( sGroup, m_pSongs );
		}
		// The old index belonged to another list of songs, so the row starts over at the first
		// title.
		m_iSelection[ROW_SONG] = 0;
		// fall through
	case ROW_SONG:
		m_textValue[ROW_SONG].SetText( "" );
		if( Song *pSong = m_pSongs.empty() ? nullptr : GetSelectedSong() )
		{
			m_SongBanner.LoadFromSong( pSong );
			m_SongBanner.ScaleToClipped( THEME->GetMetricF( GROUP, "SongBannerWidth" ), THEME->GetMetricF( GROUP, "SongBannerHeight" ) );
			m_SongTextBanner.LoadFromSong( pSong );
		}
		// fall through
	case ROW_STEPS_TYPE:
		m_textValue[ROW_STEPS_TYPE].SetText( m_StepsTypes.empty() ? CStdString() : GameManager::StepsTypeToThemedString( GetSelectedStepsType() ) );
		GetStepsToShow( m_pSongs.empty() ? nullptr : GetSelectedSong(), m_StepsTypes.empty() ? STEPS_TYPE_INVALID : GetSelectedStepsType(), m_vpSteps );
		// Keeps the position where it can, so in full mode a change of song stays on the same
		// ordinary difficulty. Index 6 becomes 3 in a list of 4 entries, and the max turns an
		// empty list into index 0.
		m_iSelection[ROW_STEPS] = clamp( m_iSelection[ROW_STEPS], 0, std::max( 0, (int) m_vpSteps.size() - 1 ) );
		// fall through
	case ROW_STEPS:
		if( m_vpSteps.empty() )
		{
			// Nothing to open: the action row stays without actions.
			m_textValue[ROW_STEPS].SetText( "" );
			m_Meter.SetToNone();
		}
		else
		{
			const StepsAndDifficulty &e = m_vpSteps[m_iSelection[ROW_STEPS]];
			CStdString s;
			// In home mode the list holds edits alone, so the last branch is reached there just
			// for the empty entry, which reads "New " and the difficulty's name.
			if( e.pSteps && e.dc == DIFFICULTY_EDIT )
				s = e.pSteps->GetDescription().empty() ? "-no name- (" + DifficultyToThemedString( DIFFICULTY_EDIT ) + ")" : EditText( e.pSteps );
			else
				s = ( iEditMode == EDIT_MODE_HOME ? "New " : "" ) + DifficultyToThemedString( e.dc );
			m_textValue[ROW_STEPS].SetText( s );
			if( e.pSteps )
				m_Meter.SetFromSteps( e.pSteps );
			else
				m_Meter.SetFromMeterAndDifficulty( 0, e.dc );
		}
		// fall through
	case ROW_SOURCE_STEPS_TYPE:
	{
		// A source matters just when a chart is to be created. The test for an empty list is
		// needed as well, since HasChart is false there too.
		const bool bCreating = !m_vpSteps.empty() && !HasChart();
		for( EditMenuRow r: { ROW_SOURCE_STEPS_TYPE, ROW_SOURCE_STEPS } )
		{
			m_textLabel[r].SetVisible( bCreating );
			m_textValue[r].SetVisible( bCreating );
		}
		m_textValue[ROW_SOURCE_STEPS_TYPE].SetText( m_StepsTypes.empty() ? CStdString() : GameManager::StepsTypeToThemedString( GetSelectedSourceStepsType() ) );
		// Entry 0 is the blank source and is there even without a song, so this list is never
		// empty. Ordinary difficulty d therefore sits at position d + 1.
		m_vpSourceSteps.assign( 1, StepsAndDifficulty{ nullptr, DIFFICULTY_INVALID } );
		if( const Song *pSong = m_pSongs.empty() ? nullptr : GetSelectedSong() )
		{
			const StepsType st = GetSelectedSourceStepsType();
			// Unlike GetStepsToShow, this ignores edit mode and locks, and lists missing charts
			// too, with a null pointer.
			for( int d = 0; d < DIFFICULTY_EDIT; ++d )
				m_vpSourceSteps.push_back( { pSong->GetStepsByDifficulty( st, (Difficulty) d ), (Difficulty) d } );
			std::vector<Steps *> vpEdits;
			GetEditsSorted( pSong, st, vpEdits );
			for( Steps *p: vpEdits )
				m_vpSourceSteps.push_back( { p, DIFFICULTY_EDIT } );
			if( vpEdits.empty() )
				m_vpSourceSteps.push_back( { nullptr, DIFFICULTY_EDIT } );
		}
		m_iSelection[ROW_SOURCE_STEPS] = clamp( m_iSelection[ROW_SOURCE_STEPS], 0, (int) m_vpSourceSteps.size() - 1 );
	}
		// fall through
	case ROW_SOURCE_STEPS:
	{
		const StepsAndDifficulty &e = m_vpSourceSteps[m_iSelection[ROW_SOURCE_STEPS]];
		// Decided by position, because a null chart also occurs for difficulties the song doesn't
		// have.
		const bool bBlank = m_iSelection[ROW_SOURCE_STEPS] == 0;
		CStdString s;
		if( bBlank )
			s = "Blank";
		else if( e.pSteps && e.dc == DIFFICULTY_EDIT )
			s = EditText( e.pSteps );
		else
			s = DifficultyToThemedString( e.dc );
		m_textValue[ROW_SOURCE_STEPS].SetText( s );
		if( !bBlank )
		{
			if( e.pSteps )
				m_SourceMeter.SetFromSteps( e.pSteps );
			else
				m_SourceMeter.SetFromMeterAndDifficulty( 0, e.dc );
		}
		// Worked out again instead of using bCreating, since a change of the source steps row
		// enters at this case and skips that code.
		m_SourceMeter.SetVisible( !bBlank && !m_vpSteps.empty() && !HasChart() );

		m_Actions.clear();
		if( !m_vpSteps.empty() )
		{
			const Steps *pSteps = GetSelectedSteps();
			if( pSteps )
			{
				m_Actions.push_back( EDIT_MENU_ACTION_EDIT );
				// A generated chart lives in no file and cannot be deleted.
				if( iEditMode != EDIT_MODE_PRACTICE && !pSteps->IsAutogen() )
					m_Actions.push_back( EDIT_MENU_ACTION_DELETE );
			}
			else
				m_Actions.push_back( EDIT_MENU_ACTION_CREATE );
		}
		// The list was just rebuilt and may be shorter, so the first action is chosen again, even
		// if just the source changed.
		m_iSelection[ROW_ACTION] = 0;
	}
		// fall through
	case ROW_ACTION:
		m_textValue[ROW_ACTION].SetText( m_Actions.empty() ? CStdString() : EditMenuActionToThemedString( GetSelectedAction() ) );
		break;
	default:
		FAIL_M( ssprintf( "Invalid edit menu row %d", (int) row ) );
	}
}

// Works from top to bottom, since each OnRowValueChanged call fills the list that the next search
// runs through. The call for the group also sets the song index to 0, so the song is looked up
// after it. A value that isn't found leaves the index of its row as it is.
void EditMenu::SelectFromGameState()
{
	MoveToRow( ROW_GROUP );
	OnRowValueChanged( ROW_GROUP );

	const Song *pSong = GAMESTATE->m_pCurSong.Get();
	if( pSong == nullptr )
		return;
	for( size_t i = 0; i < m_sGroups.size(); ++i )
		if( m_sGroups[i] == pSong->m_sGroupName )
			m_iSelection[ROW_GROUP] = (int) i;
	OnRowValueChanged( ROW_GROUP );
	for( size_t i = 0; i < m_pSongs.size(); ++i )
		if( m_pSongs[i] == pSong )
			m_iSelection[ROW_SONG] = (int) i;
	OnRowValueChanged( ROW_SONG );

	const Steps *pSteps = GAMESTATE->m_pCurSteps[PLAYER_1].Get();
	if( pSteps == nullptr )
		return;
	for( size_t i = 0; i < m_StepsTypes.size(); ++i )
		if( m_StepsTypes[i] == pSteps->m_StepsType )
			m_iSelection[ROW_STEPS_TYPE] = (int) i;
	OnRowValueChanged( ROW_STEPS_TYPE );
	for( size_t i = 0; i < m_vpSteps.size(); ++i )
		if( m_vpSteps[i].pSteps == pSteps )
			m_iSelection[ROW_STEPS] = (int) i;
	OnRowValueChanged( ROW_STEPS );
}

// Checks the upper bound alone. An empty list fails as 0 < 0, which is why OnRowValueChanged tests
// for empty lists before using most getters. The # operator puts the arguments into the message as
// they are written.
#define CHECKED_SELECTION( row, list ) \
	ASSERT_M( m_iSelection[row] < (int) list.size(), "Assertion 'm_iSelection[" #row "] < (int)" #list ".size()' failed" )

CStdString EditMenu::GetSelectedGroup() const
{
	CHECKED_SELECTION( ROW_GROUP, m_sGroups );
	return m_sGroups[m_iSelection[ROW_GROUP]];
}

Song *EditMenu::GetSelectedSong() const
{
	CHECKED_SELECTION( ROW_SONG, m_pSongs );
	return m_pSongs[m_iSelection[ROW_SONG]];
}

StepsType EditMenu::GetSelectedStepsType() const
{
	CHECKED_SELECTION( ROW_STEPS_TYPE, m_StepsTypes );
	return m_StepsTypes[m_iSelection[ROW_STEPS_TYPE]];
}

Steps *EditMenu::GetSelectedSteps() const
{
	CHECKED_SELECTION( ROW_STEPS, m_vpSteps );
	return m_vpSteps[m_iSelection[ROW_STEPS]].pSteps;
}

Difficulty EditMenu::GetSelectedDifficulty() const
{
	CHECKED_SELECTION( ROW_STEPS, m_vpSteps );
	return m_vpSteps[m_iSelection[ROW_STEPS]].dc;
}

StepsType EditMenu::GetSelectedSourceStepsType() const
{
	CHECKED_SELECTION( ROW_SOURCE_STEPS_TYPE, m_StepsTypes );
	return m_StepsTypes[m_iSelection[ROW_SOURCE_STEPS_TYPE]];
}

Steps *EditMenu::GetSelectedSourceSteps() const
{
	CHECKED_SELECTION( ROW_SOURCE_STEPS, m_vpSourceSteps );
	return m_vpSourceSteps[m_iSelection[ROW_SOURCE_STEPS]].pSteps;
}

// Tells apart the two cases in which GetSelectedSourceSteps returns null: DIFFICULTY_INVALID is
// the blank source, another value a chart the song lacks.
Difficulty EditMenu::GetSelectedSourceDifficulty() const
{
	CHECKED_SELECTION( ROW_SOURCE_STEPS, m_vpSourceSteps );
	return m_vpSourceSteps[m_iSelection[ROW_SOURCE_STEPS]].dc;
}

// Asserts when the steps list is empty, because there are no actions then.
EditMenuAction EditMenu::GetSelectedAction() const
{
	CHECKED_SELECTION( ROW_ACTION, m_Actions );
	return m_Actions[m_iSelection[ROW_ACTION]];
}
