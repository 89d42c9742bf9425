/*
 * Lets the user pick a course and edit it through a column of rows, each with an index in
 * m_iSelection. Left and Right step the selected row's index, and Start opens a menu or screen,
 * runs the chosen action or switches to the nested song menu, which then takes over input, drawing
 * and updates. After a change, OnRowValueChanged rewrites the texts from that row downwards,
 * because lower rows show data chosen by upper ones. Edits go straight into the Course objects,
 * while Save is called only by the save action. The option screens answer later through
 * HandleScreenMessage.
 */
#include "core/global.h"
#include "editor/EditCoursesMenu.h"
#include "editor/EditMenus.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "engine/MenuDef.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerOptions.h"
#include "gamestate/PlayerState.h"
#include "gamestate/SongOptions.h"
#include "menus/ScreenMiniMenu.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "themes/ThemeManager.h"

// Handed to MiniMenu when the course options open, and matched in HandleScreenMessage to pick up
// the answers.
AutoScreenMessage( SM_BackFromCourseOptionsMenu );

namespace
{
const char *const GROUP = "EditCoursesMenu";

// Which fields the "Entry Options" summary shows, per entry type.
struct SummaryFields
{
	bool bSong, bGroup, bDifficulty, bLowMeter, bHighMeter, bRank;
};
// Indexed by the entry's m_Type, so the lines must keep the order of the entry type enum.
const SummaryFields g_Summary[NUM_COURSE_ENTRY_TYPES] = {
	{ true, false, true, true, true, false },  // fixed
	{ false, false, true, true, true, false }, // random
	{ false, true, true, true, true, false },  // random_within_group
	{ false, false, false, false, false, true }, // best
	{ false, false, false, false, false, true }, // worst
};

CStdString StartOrNone( const CStdString &s )
{
	return "(START) " + ( s.empty() ? CStdString( "(none)" ) : s );
}
} // namespace

const char *EditCoursesMenu::RowName( Row row )
{
	// Indexed by Row: a new row needs its name at the same position here.
	static const char *const NAMES[NUM_ROWS] = { "Course", "Course Options", "Action", "Entry", "Entry Type", "Entry Options",
		"Entry Player Options", "Entry Song Options" };
	return NAMES[row];
}

const char *EditCoursesMenu::ActionName( Action a )
{
	static const char *const NAMES[NUM_ACTIONS] = { "Save Current Course", "Duplicate Current Entry/Add Entry", "Delete Selected Entry" };
	return NAMES[a];
}

EditCoursesMenu::EditCoursesMenu()
{
	if( LOG )
		LOG->Trace( "ScreenEditCoursesMenu::ScreenEditCoursesMenu()" );

	m_CourseBanner.SetName( "CourseBanner" );
	m_CourseBanner.SetXY( THEME->GetMetricF( GROUP, "CourseBannerX" ), THEME->GetMetricF( GROUP, "CourseBannerY" ) );
	m_CourseBanner.ScaleToClipped( THEME->GetMetricF( GROUP, "CourseBannerWidth" ), THEME->GetMetricF( GROUP, "CourseBannerHeight" ) );
	AddChild( &m_CourseBanner );

	// After the banner: the course's title is drawn over it.
	std::vector<CStdString> asLabels;
	for( int r = 0; r < NUM_ROWS; ++r )
		asLabels.push_back( RowName( (Row) r ) );
	// Labels are passed in Row order, so a Row value also serves as the index into m_Rows.
	m_Rows.Load( this, GROUP, asLabels );

	m_soundChangeRow.Load( THEME->GetPath( EC_SOUNDS, GROUP, "row" ) );
	m_soundChangeValue.Load( THEME->GetPath( EC_SOUNDS, GROUP, "value" ) );
	m_soundSave.Load( THEME->GetPath( EC_SOUNDS, GROUP, "save" ) );

	// Without a song manager the list stays empty, GetSelectedCourse returns null and the rows
	// show their empty texts.
	if( SONGMAN )
		SONGMAN->GetAllCourses( m_pCourses, false );

	ChangeToRow( ROW_COURSE );
	// Starting at the top row fills in the value texts of the rows below as well.
	OnRowValueChanged( ROW_COURSE );
}

EditCoursesMenu::~EditCoursesMenu() = default;

void EditCoursesMenu::DrawPrimitives()
{
	// The song menu is a member, not a child, so it is drawn and updated only through this switch.
	if( m_bInSongMenu )
		m_SongMenu.Draw();
	else
		ActorFrame::DrawPrimitives();
}

void EditCoursesMenu::Update( float fDeltaTime )
{
	if( m_bInSongMenu )
		m_SongMenu.Update( fDeltaTime );
	else
		ActorFrame::Update( fDeltaTime );
}

Course *EditCoursesMenu::GetSelectedCourse() const
{
	return m_pCourses.empty() ? nullptr : m_pCourses[m_iSelection[ROW_COURSE]];
}

// Points into the course's entry vector, so the result must not be kept across an insert or erase.
// The range test covers a course without entries, where the row's index is still 0.
CourseEntry *EditCoursesMenu::GetSelectedEntry() const
{
	Course *pCourse = GetSelectedCourse();
	if( pCourse == nullptr || m_iSelection[ROW_ENTRY] >= (int) pCourse->m_vEntries.size() )
		return nullptr;
	return &pCourse->m_vEntries[m_iSelection[ROW_ENTRY]];
}

int EditCoursesMenu::RowCount( Row row ) const
{
	switch( row )
	{
	case ROW_COURSE: return (int) m_pCourses.size();
	case ROW_ACTION: return NUM_ACTIONS;
	case ROW_ENTRY: return GetSelectedCourse() ? (int) GetSelectedCourse()->m_vEntries.size() : 0;
	case ROW_ENTRY_TYPE: return NUM_COURSE_ENTRY_TYPES;
	// The remaining rows only react to Start. With a count of 1 and an index of 0, neither arrow
	// lights up and Left and Right do nothing.
	default: return 1;
	}
}

// Plays no sound, so the constructor can use it silently; Up and Down add the sound themselves.
void EditCoursesMenu::ChangeToRow( Row row )
{
	m_SelectedRow = row;
	m_Rows.MoveArrowsToRow( row );
	UpdateArrows();
}

void EditCoursesMenu::UpdateArrows()
{
	// CanGoRight tests for inequality, so an empty row (index 0, count 0) would pass as 1 != 0.
	// The extra count test turns the arrow off there, and Left and Right repeat it before they
	// move.
	m_Rows.SetArrows( CanGoLeft(), CanGoRight() && RowCount( m_SelectedRow ) > 0 );
}

void EditCoursesMenu::Up()
{
	if( m_bInSongMenu )
	{
		m_SongMenu.Up();
		return;
	}
	if( m_SelectedRow == ROW_COURSE )
		return;
	ChangeToRow( (Row) ( m_SelectedRow - 1 ) );
	m_soundChangeRow.PlayRandom();
}

void EditCoursesMenu::Down()
{
	if( m_bInSongMenu )
	{
		m_SongMenu.Down();
		return;
	}
	if( m_SelectedRow == NUM_ROWS - 1 )
		return;
	ChangeToRow( (Row) ( m_SelectedRow + 1 ) );
	m_soundChangeRow.PlayRandom();
}

void EditCoursesMenu::Left()
{
	if( m_bInSongMenu )
		m_SongMenu.Left();
	else if( CanGoLeft() && RowCount( m_SelectedRow ) != 0 )
		ChangeSelection( -1 );
}

void EditCoursesMenu::Right()
{
	if( m_bInSongMenu )
		m_SongMenu.Right();
	else if( CanGoRight() && RowCount( m_SelectedRow ) != 0 )
		ChangeSelection( +1 );
}

// Does no range check of its own: Left and Right must have made sure that the step stays inside
// the row.
void EditCoursesMenu::ChangeSelection( int iDir )
{
	m_iSelection[m_SelectedRow] += iDir;
	// The entry type is the entry's own: it changes at once.
	if( m_SelectedRow == ROW_ENTRY_TYPE && GetSelectedEntry() )
		GetSelectedEntry()->m_Type = (CourseEntryType) m_iSelection[ROW_ENTRY_TYPE];
	OnRowValueChanged( m_SelectedRow );
	m_soundChangeValue.PlayRandom();
}

// Builds the text from the fields that apply to the entry's type and leaves out unset ones. A
// random entry with no difficulty set, low meter 3 and high meter -1 gives "low meter 3". The rank
// is stored from 0, so index 0 reads "rank 1".
CStdString EditCoursesMenu::GetEntrySummary( const CourseEntry &ce )
{
	const SummaryFields &f = g_Summary[ce.m_Type];
	std::vector<CStdString> as;
	if( f.bSong )
		as.push_back( ce.m_pSong ? ce.m_pSong->GetTranslitFullTitle() : CStdString( "(missing song)" ) );
	if( f.bGroup )
		as.push_back( ce.m_sSongGroup.empty() ? CStdString( "(no group)" ) : ce.m_sSongGroup );
	if( f.bDifficulty && ce.m_Difficulty != DIFFICULTY_INVALID )
		as.push_back( DifficultyToString( ce.m_Difficulty ) );
	if( f.bLowMeter && ce.m_iLowMeter > 0 )
		as.push_back( ssprintf( "low meter %d", ce.m_iLowMeter ) );
	if( f.bHighMeter && ce.m_iHighMeter > 0 )
		as.push_back( ssprintf( "high meter %d", ce.m_iHighMeter ) );
	if( f.bRank && ce.m_iRankIndex != -1 )
		as.push_back( ssprintf( "rank %d", ce.m_iRankIndex + 1 ) );
	return JoinStrings( ", ", as );
}

// The cases fall through on purpose: changing a row refreshes it and those below it, down to the
// song options. A case must therefore come after the ones whose data it shows.
void EditCoursesMenu::OnRowValueChanged( Row row )
{
	if( LOG )
		LOG->Trace( "EditCoursesMenu::OnRowValueChanged(%i)", (int) row );
	UpdateArrows();
	Course *pCourse = GetSelectedCourse();
	switch( row )
	{
	case ROW_COURSE:
		m_Rows.Value( ROW_COURSE ).SetText( pCourse ? pCourse->GetDisplayFullTitle() : CStdString() );
		if( pCourse )
		{
			m_CourseBanner.LoadFromCourse( pCourse );
			m_CourseBanner.ScaleToClipped( THEME->GetMetricF( GROUP, "CourseBannerWidth" ), THEME->GetMetricF( GROUP, "CourseBannerHeight" ) );
			// Merely selecting an empty course adds an entry with the library's first song to the
			// course itself, so that the entry rows have something to edit.
			if( pCourse->m_vEntries.empty() && SONGMAN && !SONGMAN->GetAllSongs().empty() )
			{
				CourseEntry ce;
				ce.m_pSong = SONGMAN->GetAllSongs()[0];
				pCourse->m_vEntries.push_back( ce );
			}
		}
		// The old index belonged to the previous course and could lie past the end of this one. It
		// has to be reset before the entry rows below read it.
		m_iSelection[ROW_ENTRY] = 0;
		// fall through
	case ROW_COURSE_OPTIONS:
		if( pCourse )
			m_Rows.Value( ROW_COURSE_OPTIONS ).SetText( ssprintf( "(START)  %s, %s, ", pCourse->m_bRepeat ? "repeat" : "no repeat",
				pCourse->m_bShuffle ? "randomize" : "no randomize" ) + ( pCourse->m_iLives == -1 ? CStdString( "use bar life" )
				: ssprintf( "%d lives", pCourse->m_iLives ) ) );
		else
			m_Rows.Value( ROW_COURSE_OPTIONS ).SetText( "" );
		// fall through
	case ROW_ACTION:
		m_Rows.Value( ROW_ACTION ).SetText( CStdString( "(START) " ) + ActionName( (Action) m_iSelection[ROW_ACTION] ) );
		// fall through
	case ROW_ENTRY:
		m_Rows.Value( ROW_ENTRY ).SetText( ssprintf( "%d of %d", m_iSelection[ROW_ENTRY] + 1, RowCount( ROW_ENTRY ) ) );
		// Takes over the entry's own type, so that a later Left or Right on the type row steps
		// from there and not from the type of the entry shown before.
		if( const CourseEntry *pEntry = GetSelectedEntry() )
			m_iSelection[ROW_ENTRY_TYPE] = pEntry->m_Type;
		// fall through
	case ROW_ENTRY_TYPE:
		m_Rows.Value( ROW_ENTRY_TYPE ).SetText( GetSelectedEntry() ? CourseEntryTypeToString( GetSelectedEntry()->m_Type ) : CStdString( "(none)" ) );
		// fall through
	case ROW_ENTRY_OPTIONS:
		m_Rows.Value( ROW_ENTRY_OPTIONS ).SetText( "(START) " + ( GetSelectedEntry() ? GetEntrySummary( *GetSelectedEntry() ) : CStdString() ) );
		// fall through
	case ROW_ENTRY_PLAYER_OPTIONS:
	{
		PlayerOptions po;
		// The entry keeps player and song modifiers in one string. This case and the next parse
		// that same string, each into its own options type.
		if( GetSelectedEntry() )
			po.FromString( GetSelectedEntry()->m_sModifiers );
		m_Rows.Value( ROW_ENTRY_PLAYER_OPTIONS ).SetText( StartOrNone( po.GetString() ) );
	}
		// fall through
	case ROW_ENTRY_SONG_OPTIONS:
	{
		SongOptions so;
		if( GetSelectedEntry() )
			so.FromString( GetSelectedEntry()->m_sModifiers );
		m_Rows.Value( ROW_ENTRY_SONG_OPTIONS ).SetText( StartOrNone( so.GetString() ) );
		break;
	}
	default:
		FAIL_M( ssprintf( "Invalid course menu row %d", (int) row ) );
	}
}

void EditCoursesMenu::OpenCourseOptions()
{
	Course *pCourse = GetSelectedCourse();
	// The course options are a full-mode menu: below it nothing is shown.
	if( pCourse == nullptr || THEME->GetMetricI( "Common", "EditMode" ) < EDIT_MODE_FULL )
	{
		SCREENMAN->PlayInvalidSound();
		return;
	}
	// Static, because MiniMenu receives a pointer to it and the definition has to outlive this
	// call.
	static MenuDef def( "" );
	// Built afresh on each opening, which also drops a lives choice appended the time before.
	def = EditMenus::CourseOptions();
	// Row 0 is repeat, row 1 shuffle and row 2 lives; HandleScreenMessage reads the answers by the
	// same positions.
	def.rows[0].iDefaultChoice = pCourse->m_bRepeat ? 1 : 0;
	def.rows[1].iDefaultChoice = pCourse->m_bShuffle ? 1 : 0;
	// Lives past the menu's ten get a choice of their own, so accepting
	// keeps them.
	m_iExtraLives = -1;
	std::vector<CStdString> &asLives = def.rows[2].choices;
	// With choices 0 to 10, a course with 15 lives gets "15" appended as choice 11.
	// HandleScreenMessage turns answer 11 back into m_iExtraLives, so the two places must agree on
	// the number of built-in choices.
	if( pCourse->m_iLives > (int) asLives.size() - 1 )
	{
		m_iExtraLives = pCourse->m_iLives;
		asLives.push_back( ssprintf( "%d", pCourse->m_iLives ) );
		def.rows[2].iDefaultChoice = (int) asLives.size() - 1;
	}
	else
		def.rows[2].iDefaultChoice = pCourse->m_iLives == -1 ? 0 : std::max( 0, pCourse->m_iLives );
	SCREENMAN->MiniMenu( &def, SM_BackFromCourseOptionsMenu );
}

void EditCoursesMenu::DoAction()
{
	Course *pCourse = GetSelectedCourse();
	if( pCourse == nullptr )
	{
		SCREENMAN->PlayInvalidSound();
		return;
	}
	switch( (Action) m_iSelection[ROW_ACTION] )
	{
	case ACTION_SAVE:
	{
		m_soundSave.Play();
		CStdString sWarning;
		// A failed save shows the text that Save put into sWarning.
		if( pCourse->Save( CStdString(), false, &sWarning ) )
			SCREENMAN->SystemMessage( "Course saved." );
		else
			SCREENMAN->SystemMessage( sWarning );
		OnRowValueChanged( ROW_ENTRY );
		break;
	}
	case ACTION_DUPLICATE:
	{
		SCREENMAN->PlayStartSound();
		std::vector<CourseEntry> &v = pCourse->m_vEntries;
		const int i = m_iSelection[ROW_ENTRY];
		if( i < (int) v.size() )
		{
			const CourseEntry copy = v[i];
			// The copy goes in at index i and pushes the original to i + 1, so the unchanged
			// selection now points at the copy. Duplicating entry 2 of 3 leaves the row at "2 of
			// 4".
			v.insert( v.begin() + i, copy );
		}
		OnRowValueChanged( ROW_ENTRY );
		break;
	}
	case ACTION_DELETE:
	{
		std::vector<CourseEntry> &v = pCourse->m_vEntries;
		// The last entry is refused, so deleting never empties a course.
		if( v.size() == 1 )
		{
			SCREENMAN->PlayInvalidSound();
			SCREENMAN->SystemMessage( "Cannot delete the last entry from a course" );
			break;
		}
		SCREENMAN->PlayStartSound();
		if( m_iSelection[ROW_ENTRY] < (int) v.size() )
			v.erase( v.begin() + m_iSelection[ROW_ENTRY] );
		// Deleting the last of three entries leaves index 2 with only two entries, so it is pulled
		// back to 1. Elsewhere the index stays and selects the entry that moved up.
		m_iSelection[ROW_ENTRY] = clamp( m_iSelection[ROW_ENTRY], 0, std::max( 0, (int) v.size() - 1 ) );
		OnRowValueChanged( ROW_ENTRY );
		break;
	}
	default:
		FAIL_M( ssprintf( "Invalid course menu action %d", m_iSelection[ROW_ACTION] ) );
	}
}

// While the song menu is open, Start means accept: its selections are written to the entry, and
// the rows from the entry down are redrawn after the switch back.
void EditCoursesMenu::Start()
{
	if( m_bInSongMenu )
	{
		if( CourseEntry *pEntry = GetSelectedEntry() )
			m_SongMenu.SaveToCourseEntry( *pEntry );
		m_bInSongMenu = false;
		OnRowValueChanged( ROW_ENTRY );
		return;
	}
	CourseEntry *pEntry = GetSelectedEntry();
	switch( m_SelectedRow )
	{
	case ROW_COURSE_OPTIONS:
		OpenCourseOptions();
		break;
	case ROW_ACTION:
		DoAction();
		break;
	case ROW_ENTRY_OPTIONS:
		if( pEntry == nullptr )
		{
			SCREENMAN->PlayInvalidSound();
			break;
		}
		// The song menu works on selections of its own, so the entry stays as it is until the next
		// Start saves them.
		m_SongMenu.LoadFromCourseEntry( *pEntry );
		m_bInSongMenu = true;
		break;
	case ROW_ENTRY_PLAYER_OPTIONS:
	case ROW_ENTRY_SONG_OPTIONS:
		if( pEntry == nullptr )
		{
			SCREENMAN->PlayInvalidSound();
			break;
		}
		SCREENMAN->PlayStartSound();
		if( m_SelectedRow == ROW_ENTRY_PLAYER_OPTIONS )
		{
			// The options screens edit the game state, not the entry, so the entry's modifiers are
			// loaded there first. Init comes before the parsing so that it starts from defaults.
			// The result returns through HandleScreenMessage.
			PlayerOptions &po = GAMESTATE->m_pPlayerState[PLAYER_1]->m_PlayerOptions;
			po.Init();
			po.FromString( pEntry->m_sModifiers );
			SCREENMAN->AddNewScreenToTop( "ScreenPlayerOptions" );
		}
		else
		{
			GAMESTATE->m_SongOptions.Init();
			GAMESTATE->m_SongOptions.FromString( pEntry->m_sModifiers );
			SCREENMAN->AddNewScreenToTop( "ScreenSongOptions" );
		}
		break;
	// The course, entry and entry type rows are changed with Left and Right only.
	default:
		SCREENMAN->PlayInvalidSound();
		break;
	}
}

void EditCoursesMenu::HandleScreenMessage( ScreenMessage sm )
{
	Course *pCourse = GetSelectedCourse();
	if( sm == SM_BackFromCourseOptionsMenu && pCourse )
	{
		const std::vector<int> &ai = ScreenMiniMenu::s_viLastAnswers;
		// All three answers are needed below; with fewer, the course is left untouched.
		if( ai.size() < 3 )
			return;
		pCourse->m_bRepeat = ai[0] != 0;
		pCourse->m_bShuffle = ai[1] != 0;
		// Answer 0 means bar life and is stored as -1, while answer 4 is stored as 4 lives. Answer
		// 11 exists only if OpenCourseOptions added the extra choice.
		if( m_iExtraLives != -1 && ai[2] == 11 )
			pCourse->m_iLives = m_iExtraLives;
		else
			pCourse->m_iLives = ai[2] == 0 ? -1 : ai[2];
		OnRowValueChanged( ROW_COURSE_OPTIONS );
	}
	else if( ( sm == SM_BackFromPlayerOptions || sm == SM_BackFromSongOptions ) && GetSelectedEntry() )
	{
		GetSelectedEntry()->m_sModifiers = GAMESTATE->m_pPlayerState[PLAYER_1]->m_PlayerOptions.GetString() + "," +
			GAMESTATE->m_SongOptions.GetString();
		// Falls through to the song options row, so both texts follow the new string.
		OnRowValueChanged( ROW_ENTRY_PLAYER_OPTIONS );
	}
}
