/*
 * Holds one course entry as a set of row indices while the user edits it. LoadFromCourseEntry
 * turns the entry's fields into indices, Left and Right step them, and SaveToCourseEntry turns
 * them back; in between, the entry is not touched. The song list is derived from the chosen group,
 * so a new group rebuilds it and resets the song. The entry type decides through one table which
 * rows the cursor can reach, which are greyed and which are saved.
 */
#include "core/global.h"
#include "editor/EditCoursesSongMenu.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "themes/ThemeManager.h"

namespace
{
const char *const GROUP = "EditCoursesSongMenu";

// Lines follow the entry type enum and columns follow Row. The type row is enabled for each type,
// so changing the type there cannot leave the cursor on a disabled row.
const bool g_bRowEnabledForType[NUM_COURSE_ENTRY_TYPES][EditCoursesSongMenu::NUM_ROWS] = {
	//  group, song,  type, diff,  low,   high,  best/worst
	{ true, true, true, true, true, true, false },    // fixed
	{ false, false, true, true, true, true, false },  // random
	{ true, false, true, true, true, true, false },   // random_within_group
	{ false, false, true, false, false, false, true }, // best
	{ false, false, true, false, false, false, true }, // worst
};

// Ranks are stored as 0 to 39 and shown as 1 to 40.
const int NUM_BEST_WORST_VALUES = 40;
} // namespace

bool EditCoursesSongMenu::IsRowEnabled( CourseEntryType type, Row row )
{
	return g_bRowEnabledForType[type][row];
}

const char *EditCoursesSongMenu::RowName( Row row )
{
	static const char *const NAMES[NUM_ROWS] = { "Group", "Song", "Type", "Difficulty", "Low Meter", "High Meter", "Best/Worst Value" };
	return NAMES[row];
}

EditCoursesSongMenu::EditCoursesSongMenu()
{
	if( LOG )
		LOG->Trace( "ScreenEditCoursesSongMenu::ScreenEditCoursesSongMenu()" );
	std::vector<CStdString> asLabels;
	for( int r = 0; r < NUM_ROWS; ++r )
		asLabels.push_back( RowName( (Row) r ) );
	m_Rows.Load( this, GROUP, asLabels );
	m_soundChangeRow.Load( THEME->GetPath( EC_SOUNDS, GROUP, "row" ) );
	m_soundChangeValue.Load( THEME->GetPath( EC_SOUNDS, GROUP, "value" ) );
	if( SONGMAN )
		SONGMAN->GetSongGroupNames( m_aGroups );
	MoveArrowsToRow();
	// Fills the song list and the value texts, since the group case falls through to the rows
	// below it.
	OnRowValueChanged( ROW_GROUP );
}

EditCoursesSongMenu::~EditCoursesSongMenu() = default;

int EditCoursesSongMenu::RowCount( Row row ) const
{
	switch( row )
	{
	case ROW_GROUP: return (int) m_aGroups.size();
	case ROW_SONG: return (int) m_aSongs.size();
	case ROW_TYPE: return NUM_COURSE_ENTRY_TYPES;
	// One more than the difficulties, because index 0 stands for "(any)". The meter rows likewise
	// have "(any)" at 0, followed by 1 to 10.
	case ROW_DIFFICULTY: return NUM_DIFFICULTIES + 1;
	case ROW_LOW_METER:
	case ROW_HIGH_METER: return 11;
	case ROW_BEST_WORST_VALUE: return NUM_BEST_WORST_VALUES;
	default: FAIL_M( ssprintf( "Invalid song menu row %d", (int) row ) );
	}
}

void EditCoursesSongMenu::MoveArrowsToRow()
{
	m_Rows.MoveArrowsToRow( m_SelectedRow );
	UpdateArrows();
}

void EditCoursesSongMenu::UpdateArrows()
{
	const int iSel = m_iSelection[m_SelectedRow];
	// Comparing with less-than also keeps the right arrow off for an empty list, where 0 + 1 < 0
	// fails.
	m_Rows.SetArrows( iSel != 0, iSel + 1 < RowCount( m_SelectedRow ) );
}

// Resets the song index, as the old one belonged to another list. A caller that wants to keep a
// song must set the index again afterwards.
void EditCoursesSongMenu::UpdateSongList()
{
	m_aSongs.clear();
	if( SONGMAN && !m_aGroups.empty() )
	{
		const CStdString &sGroup = m_aGroups[m_iSelection[ROW_GROUP]];
		for( Song *pSong: SONGMAN->GetAllSongs() )
			if( pSong->m_sGroupName.EqualsNoCase( sGroup ) )
				m_aSongs.push_back( pSong );
	}
	m_iSelection[ROW_SONG] = 0;
}

// Order matters: the group index has to be set before the song list is built, and the list must
// exist before the song is looked up in it.
void EditCoursesSongMenu::LoadFromCourseEntry( const CourseEntry &entry )
{
	for( int &i: m_iSelection )
		i = 0;
	// An entry with a song takes its group from that song; the stored group name is used only
	// without one.
	const CStdString sGroup = entry.m_pSong ? entry.m_pSong->m_sGroupName : entry.m_sSongGroup;
	if( !sGroup.empty() )
	{
		const auto it = std::find( m_aGroups.begin(), m_aGroups.end(), sGroup );
		// A group no longer in the library leaves the first one chosen.
		if( it != m_aGroups.end() )
			m_iSelection[ROW_GROUP] = int( it - m_aGroups.begin() );
	}
	UpdateSongList();
	if( entry.m_pSong )
	{
		const auto it = std::find( m_aSongs.begin(), m_aSongs.end(), entry.m_pSong );
		if( it != m_aSongs.end() )
			m_iSelection[ROW_SONG] = int( it - m_aSongs.begin() );
	}
	m_iSelection[ROW_TYPE] = entry.m_Type;
	// Shifted by one to make room for "(any)" at 0: the first difficulty becomes index 1.
	m_iSelection[ROW_DIFFICULTY] = entry.m_Difficulty == DIFFICULTY_INVALID ? 0 : entry.m_Difficulty + 1;
	// An unset meter of -1 becomes 0, which is "(any)".
	m_iSelection[ROW_LOW_METER] = clamp( entry.m_iLowMeter, 0, 10 );
	m_iSelection[ROW_HIGH_METER] = clamp( entry.m_iHighMeter, 0, 10 );
	m_iSelection[ROW_BEST_WORST_VALUE] = clamp( entry.m_iRankIndex, 0, NUM_BEST_WORST_VALUES - 1 );

	// The cursor row is kept from the last time the menu was used and may be disabled for this
	// type. The nearest enabled row above is tried first, then below: on Group with a random entry
	// nothing lies above, so the cursor moves down to Type.
	if( !IsRowEnabled( SelectedType(), m_SelectedRow ) && !ChangeToRow( -1 ) )
		ChangeToRow( +1 );
	MoveArrowsToRow();
	// Recomputing from the group rebuilds the song list: keep the choice.
	const int iSong = m_iSelection[ROW_SONG];
	OnRowValueChanged( ROW_GROUP );
	m_iSelection[ROW_SONG] = iSong;
	OnRowValueChanged( ROW_SONG );
}

void EditCoursesSongMenu::SaveToCourseEntry( CourseEntry &entry ) const
{
	// Starts from a default entry, so a row disabled for the type leaves its field at the default
	// instead of a leftover value.
	entry = CourseEntry();
	const CourseEntryType type = SelectedType();
	entry.m_Type = type;
	if( IsRowEnabled( type, ROW_GROUP ) && !m_aGroups.empty() )
		entry.m_sSongGroup = m_aGroups[m_iSelection[ROW_GROUP]];
	// A group without songs, or an empty library, gives a null song.
	if( IsRowEnabled( type, ROW_SONG ) )
		entry.m_pSong = m_aSongs.empty() ? nullptr : m_aSongs[m_iSelection[ROW_SONG]];
	// Undoes the shift made on loading: index 0 is stored as invalid and index 1 as the first
	// difficulty.
	if( IsRowEnabled( type, ROW_DIFFICULTY ) )
		entry.m_Difficulty = m_iSelection[ROW_DIFFICULTY] == 0 ? DIFFICULTY_INVALID : (Difficulty) ( m_iSelection[ROW_DIFFICULTY] - 1 );
	if( IsRowEnabled( type, ROW_LOW_METER ) )
		entry.m_iLowMeter = m_iSelection[ROW_LOW_METER] == 0 ? -1 : m_iSelection[ROW_LOW_METER];
	if( IsRowEnabled( type, ROW_HIGH_METER ) )
		entry.m_iHighMeter = m_iSelection[ROW_HIGH_METER] == 0 ? -1 : m_iSelection[ROW_HIGH_METER];
	if( IsRowEnabled( type, ROW_BEST_WORST_VALUE ) )
		entry.m_iRankIndex = m_iSelection[ROW_BEST_WORST_VALUE];
	// An open bound is not a number to order by: only two set bounds swap.
	if( entry.m_iLowMeter != -1 && entry.m_iHighMeter != -1 && entry.m_iHighMeter < entry.m_iLowMeter )
		std::swap( entry.m_iLowMeter, entry.m_iHighMeter );
}

bool EditCoursesSongMenu::ChangeToRow( int iDir )
{
	// Disabled rows are stepped over: for a best entry, Down from Type passes difficulty and both
	// meters and lands on the rank row.
	for( int r = m_SelectedRow + iDir; r >= 0 && r < NUM_ROWS; r += iDir )
	{
		if( !IsRowEnabled( SelectedType(), (Row) r ) )
			continue;
		m_SelectedRow = (Row) r;
		MoveArrowsToRow();
		m_soundChangeRow.PlayRandom();
		return true;
	}
	return false;
}

void EditCoursesSongMenu::Left()
{
	if( m_iSelection[m_SelectedRow] != 0 )
		ChangeSelection( -1 );
}

void EditCoursesSongMenu::Right()
{
	if( m_iSelection[m_SelectedRow] + 1 < RowCount( m_SelectedRow ) )
		ChangeSelection( +1 );
}

// Relies on Left and Right for the range check.
void EditCoursesSongMenu::ChangeSelection( int iDir )
{
	m_iSelection[m_SelectedRow] += iDir;
	OnRowValueChanged( m_SelectedRow );
	m_soundChangeValue.PlayRandom();
}

// Falls through from the changed row to the last one. Starting at the group also rebuilds the song
// list, so the song shown next is the first of the new group.
void EditCoursesSongMenu::OnRowValueChanged( Row row )
{
	if( LOG )
		LOG->Trace( "EditCoursesSongMenu::OnRowValueChanged(%i)", (int) row );
	UpdateArrows();
	switch( row )
	{
	case ROW_GROUP:
		m_Rows.Value( ROW_GROUP ).SetText( m_aGroups.empty() ? CStdString() : m_aGroups[m_iSelection[ROW_GROUP]] );
		UpdateSongList();
		// fall through
	case ROW_SONG:
		m_Rows.Value( ROW_SONG ).SetText( m_aSongs.empty() ? CStdString() : m_aSongs[m_iSelection[ROW_SONG]]->GetTranslitMainTitle() );
		// fall through
	case ROW_TYPE:
		m_Rows.Value( ROW_TYPE ).SetText( CourseEntryTypeToString( SelectedType() ) );
		// Rows that do not apply to the current type are greyed, including those above the type
		// row.
		for( int r = 0; r < NUM_ROWS; ++r )
			m_Rows.Value( r ).SetDiffuse( IsRowEnabled( SelectedType(), (Row) r ) ? RageColor( 1, 1, 1, 1 ) : RageColor( 0.4f, 0.4f, 0.4f, 1 ) );
		// fall through
	case ROW_DIFFICULTY:
		m_Rows.Value( ROW_DIFFICULTY ).SetText( m_iSelection[ROW_DIFFICULTY] == 0 ? CStdString( "(any)" )
			: DifficultyToString( (Difficulty) ( m_iSelection[ROW_DIFFICULTY] - 1 ) ) );
		// fall through
	case ROW_LOW_METER:
		m_Rows.Value( ROW_LOW_METER ).SetText( m_iSelection[ROW_LOW_METER] == 0 ? CStdString( "(any)" ) : ssprintf( "%d", m_iSelection[ROW_LOW_METER] ) );
		// fall through
	case ROW_HIGH_METER:
		m_Rows.Value( ROW_HIGH_METER ).SetText( m_iSelection[ROW_HIGH_METER] == 0 ? CStdString( "(any)" ) : ssprintf( "%d", m_iSelection[ROW_HIGH_METER] ) );
		// fall through
	case ROW_BEST_WORST_VALUE:
		m_Rows.Value( ROW_BEST_WORST_VALUE ).SetText( ssprintf( "%d", m_iSelection[ROW_BEST_WORST_VALUE] + 1 ) );
		break;
	default:
		FAIL_M( ssprintf( "Invalid song menu row %d", (int) row ) );
	}
}
