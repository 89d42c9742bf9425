/*
 * Fills and switches one player's statistics from a single table, g_Contents, that gives each item
 * its theme name, its pane and what data it needs. Load builds a text and a label for the items
 * that have a pane, and must come before focus changes and refreshes, which act on those actors.
 * SetFromGameState turns the sort order into a pane through GetMode, SetFocus plays the focus
 * commands, and SetContent reads the current song or course with its counts and scores. m_CurMode
 * holds the pane in focus and decides which items are refreshed.
 */
#include "core/global.h"
#include "widgets/PaneDisplay.h"
#include "actors/ActorUtil.h"
#include "display/RageTextureID.h"
#include "charts/RadarValues.h"
#include "charts/Steps.h"
#include "core/RageException.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "gamestate/HighScoreList.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/Trail.h"
#include "themes/ActorCommands.h"
#include "themes/Command.h"
#include "themes/ThemeManager.h"
#include "widgets/PercentageDisplay.h"

namespace
{
// Bit flags: the table joins them with | and SetContent tests each with &, so a profile item can
// ask for both.
enum Need { NEED_NOTES = 1, NEED_PROFILE = 2 };

struct Content
{
	// Prefix of the theme's names: "SongJumps" leads to "SongJumpsNumLevels", "SongJumpsLevel1",
	// "SongJumpsText" and the graphic "SongJumps label", so a rename here also needs a change in
	// the themes.
	const char *szName;
	PaneModes mode;
	int needs;
};

// Indexed by PaneContents, so the rows must keep the enum's order; note that rolls come before
// mines for songs but last for courses. The compiler rejects a surplus row, but a missing one
// would leave a last entry with a null name and mode 0, which is PANE_SONG.
const Content g_Contents[NUM_PANE_CONTENTS] = {
	{ "SongNumSteps", PANE_SONG, NEED_NOTES },
	{ "SongJumps", PANE_SONG, NEED_NOTES },
	{ "SongHolds", PANE_SONG, NEED_NOTES },
	{ "SongRolls", PANE_SONG, NEED_NOTES },
	{ "SongMines", PANE_SONG, NEED_NOTES },
	{ "SongHands", PANE_SONG, NEED_NOTES },
	{ "DifficultyStream", PANE_NONE, NEED_NOTES },
	{ "DifficultyChaos", PANE_NONE, NEED_NOTES },
	{ "DifficultyFreeze", PANE_NONE, NEED_NOTES },
	{ "DifficultyAir", PANE_NONE, NEED_NOTES },
	{ "DifficultyVoltage", PANE_NONE, NEED_NOTES },
	{ "MachineHighScore", PANE_SONG, NEED_NOTES },
	{ "MachineNumPlays", PANE_NONE, NEED_NOTES },
	{ "MachineRank", PANE_NONE, NEED_NOTES },
	{ "MachineHighName", PANE_SONG, NEED_NOTES },
	{ "ProfileHighScore", PANE_SONG, NEED_NOTES | NEED_PROFILE },
	{ "ProfileNumPlays", PANE_NONE, NEED_NOTES | NEED_PROFILE },
	{ "ProfileRank", PANE_NONE, NEED_NOTES | NEED_PROFILE },
	{ "CourseMachineHighScore", PANE_COURSE, NEED_NOTES },
	{ "CourseMachineNumPlays", PANE_NONE, NEED_NOTES },
	{ "CourseMachineRank", PANE_NONE, NEED_NOTES },
	{ "CourseMachineHighName", PANE_COURSE, NEED_NOTES },
	{ "CourseProfileHighScore", PANE_COURSE, NEED_NOTES | NEED_PROFILE },
	{ "CourseProfileNumPlays", PANE_NONE, NEED_NOTES | NEED_PROFILE },
	{ "CourseProfileRank", PANE_NONE, NEED_NOTES | NEED_PROFILE },
	{ "CourseNumSteps", PANE_COURSE, NEED_NOTES },
	{ "CourseJumps", PANE_COURSE, NEED_NOTES },
	{ "CourseHolds", PANE_COURSE, NEED_NOTES },
	{ "CourseMines", PANE_COURSE, NEED_NOTES },
	{ "CourseHands", PANE_COURSE, NEED_NOTES },
	{ "CourseRolls", PANE_COURSE, NEED_NOTES },
};

bool IsShown( int i ) { return g_Contents[i].mode != PANE_NONE; }

// The radar category of a note-count item, or -1.
int NoteCountCategory( PaneContents c )
{
	// A song item and its course twin share a category; SetContent chooses whose values to read by
	// the item's pane. The -1 sends it to the score items instead.
	switch( c )
	{
	case SONG_NUM_STEPS: case COURSE_NUM_STEPS: return RADAR_TAPS;
	case SONG_JUMPS: case COURSE_JUMPS: return RADAR_JUMPS;
	case SONG_HOLDS: case COURSE_HOLDS: return RADAR_HOLDS;
	case SONG_ROLLS: case COURSE_ROLLS: return RADAR_ROLLS;
	case SONG_MINES: case COURSE_MINES: return RADAR_MINES;
	case SONG_HANDS: case COURSE_HANDS: return RADAR_HANDS;
	default: return -1;
	}
}
}

CStdString PaneContentsToString( PaneContents pc ) { return g_Contents[pc].szName; }
PaneModes GetPaneOfContents( PaneContents pc ) { return g_Contents[pc].mode; }

PaneDisplay::PaneDisplay(): m_SortOrder( SORT_INVALID )
{
	for( int &i: m_iChosenLevel )
		i = -1;
}

PaneDisplay::~PaneDisplay() {}

void PaneDisplay::Load( const CStdString &sMetricsGroup, PlayerNumber pn )
{
	m_PlayerNumber = pn;
	// Theme names count players from 1, so pn 0 reads " under p1" and "ShiftP1X".
	const int iPlayer = pn + 1;

	// Under is added before the contents frame and Over after it, which puts the items between the
	// two when children draw in the order added.
	m_sprPaneUnder.reset( ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( sMetricsGroup + ssprintf( " under p%i", iPlayer ) ) ) ) );
	m_sprPaneUnder->SetName( "Under" );
	ActorUtil::LoadAndPlayCommand( *m_sprPaneUnder, sMetricsGroup, "On" );
	AddChild( m_sprPaneUnder.get() );

	for( int i = 0; i < NUM_PANE_CONTENTS; ++i )
	{
		if( !IsShown( i ) )
			continue;
		// Emptied first, so that another Load replaces the levels rather than appending to them.
		m_Levels[i].clear();
		const CStdString sName = g_Contents[i].szName;
		const int iNumLevels = THEME->GetMetricI( sMetricsGroup, sName + "NumLevels" );
		for( int l = 1; l <= iNumLevels; ++l )
		{
			const CStdString sMetric = THEME->GetMetric( sMetricsGroup, ssprintf( "%sLevel%i", sName.c_str(), l ) );
			Commands cmds;
			ParseCommands( sMetric, cmds );
			// A level needs its threshold and at least one command to run; anything shorter stops
			// the program.
			if( cmds.v.size() < 2 )
				RageFatalError( "Metric '%s' malformed", sMetric.c_str() );
			Level lvl;
			lvl.m_fIfLessThan = cmds.v[0].GetArg( 0 );
			CStdString sRest;
			// Rejoins everything after the threshold. With three parts, c = 1 adds no separator
			// and c = 2 adds one, giving "part1;part2".
			for( size_t c = 1; c < cmds.v.size(); ++c )
				sRest += ( c > 1 ? ";" : "" ) + cmds.v[c].ToString();
			lvl.m_Command = apActorCommands( new ActorCommands( sRest ) );
			m_Levels[i].push_back( lvl );
		}
	}

	EMPTY_MACHINE_HIGH_SCORE_NAME.Load( sMetricsGroup, "EmptyMachineHighScoreName" );

	for( int i = 0; i < NUM_PANE_CONTENTS; ++i )
	{
		if( !IsShown( i ) )
			continue;
		const CStdString sName = g_Contents[i].szName;
		// The text is a member and the label belongs to its unique_ptr; the frame only gets plain
		// pointers to them.
		BitmapText &text = m_textContents[i];
		text.LoadFromFont( THEME->GetPathF( sMetricsGroup + " text" ) );
		text.SetName( sName + "Text" );
		ActorUtil::SetXYFromMetrics( &text, sMetricsGroup );
		ActorUtil::LoadAllCommands( text, sMetricsGroup );
		text.PlayCommand( "On" );
		m_ContentsFrame.AddChild( &text );

		m_Labels[i].reset( ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( sMetricsGroup + " " + sName + " label" ) ) ) );
		m_Labels[i]->SetName( sName + "Label" );
		ActorUtil::SetXYFromMetrics( m_Labels[i].get(), sMetricsGroup );
		ActorUtil::LoadAllCommands( *m_Labels[i], sMetricsGroup );
		m_Labels[i]->PlayCommand( "On" );
		m_ContentsFrame.AddChild( m_Labels[i].get() );
	}

	m_ContentsFrame.SetXY( THEME->GetMetricF( sMetricsGroup, ssprintf( "ShiftP%iX", iPlayer ) ),
		THEME->GetMetricF( sMetricsGroup, ssprintf( "ShiftP%iY", iPlayer ) ) );
	AddChild( &m_ContentsFrame );

	m_sprPaneOver.reset( ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( sMetricsGroup + ssprintf( " over p%i", iPlayer ) ) ) ) );
	m_sprPaneOver->SetName( "Over" );
	ActorUtil::LoadAndPlayCommand( *m_sprPaneOver, sMetricsGroup, "On" );
	AddChild( m_sprPaneOver.get() );

	// Every item starts hidden in the theme's terms.
	for( int i = 0; i < NUM_PANE_CONTENTS; ++i )
	{
		if( !IsShown( i ) )
			continue;
		for( Actor *a: { (Actor *) &m_textContents[i], m_Labels[i].get() } )
		{
			// Focus commands come from the group named after this actor, not from sMetricsGroup,
			// so the name has to be set before Load.
			ActorUtil::LoadAndPlayCommand( *a, GetName(), "LoseFocus" );
			// Jumps to the end of the tweens, so the items don't visibly fade or move away at the
			// start.
			a->FinishTweening();
		}
	}

	// Before any sort is given, the game state's (none: the song pane).
	m_CurMode = 3;
	m_SortOrder = GAMESTATE->m_SortOrder;
	// The 3 set above is PANE_NONE, which no shown item has: the first focus plays "GainFocus" on
	// the new pane and "LoseFocus" on nothing. Under a mode-menu sort GetMode hands the 3 back and
	// no pane gains focus yet.
	SetFocus( GetMode( m_SortOrder, PaneModes( m_CurMode ) ) );
}

PaneModes PaneDisplay::GetMode( SortOrder so, PaneModes cur )
{
	switch( so )
	{
	case SORT_MODE_MENU:
		// Keeps the pane in focus, so SetFocus sees no change and plays nothing.
		return cur;
	case SORT_ALL_COURSES: case SORT_NONSTOP: case SORT_ONI: case SORT_ENDLESS:
		return PANE_COURSE;
	default:
		return PANE_SONG;
	}
}

void PaneDisplay::SetFocus( PaneModes mode )
{
	// Without this return, focusing the same pane again would match the "LoseFocus" branch below
	// and hide it.
	if( m_CurMode == mode )
		return;
	for( int i = 0; i < NUM_PANE_CONTENTS; ++i )
	{
		if( !IsShown( i ) )
			continue;
		const char *szCommand = nullptr;
		if( g_Contents[i].mode == m_CurMode )
			szCommand = "LoseFocus";
		else if( g_Contents[i].mode == mode )
			szCommand = "GainFocus";
		if( szCommand )
			for( Actor *a: { (Actor *) &m_textContents[i], m_Labels[i].get() } )
				ActorUtil::LoadAndPlayCommand( *a, GetName(), szCommand );
	}
	// Set only after the loop, which needs the old pane to know which items lose focus.
	m_CurMode = mode;
	for( int i = 0; i < NUM_PANE_CONTENTS; ++i )
		if( g_Contents[i].mode == m_CurMode )
			SetContent( PaneContents( i ) );
}

void PaneDisplay::SetFromGameState( SortOrder so )
{
	m_SortOrder = so;
	SetFocus( GetMode( so, PaneModes( m_CurMode ) ) );
	// Needed even though SetFocus fills a pane it enters: when the pane stays the same, SetFocus
	// returns early, and a new song or chart would not show.
	for( int i = 0; i < NUM_PANE_CONTENTS; ++i )
		if( g_Contents[i].mode == m_CurMode )
			SetContent( PaneContents( i ) );
}

// Works out two things side by side: str, the text shown, and val, the number that picks the style
// level. Each way out after the first check ends in Show, so the text and the chosen level are
// renewed together.
void PaneDisplay::SetContent( PaneContents c )
{
	// Items of no pane are never loaded; nothing in focus (a mode-menu sort
	// before any other) names them as its pane.
	if( !IsShown( c ) )
		return;
	CStdString str = "?";
	float val = 0;

	const Song *pSong = GAMESTATE->m_pCurSong.Get();
	const Steps *pSteps = GAMESTATE->m_pCurSteps[m_PlayerNumber].Get();
	const Course *pCourse = GAMESTATE->m_pCurCourse.Get();
	const Trail *pTrail = GAMESTATE->m_pCurTrail[m_PlayerNumber].Get();
	const bool bCourseItem = g_Contents[c].mode == PANE_COURSE;
	const bool bHaveNotes = bCourseItem ? pTrail != nullptr : pSteps != nullptr;

	// Captures by reference, so it uses str and val as they stand when it is called, not as they
	// are here.
	const auto Show = [&]() {
		BitmapText &text = m_textContents[c];
		text.SetText( str );
		const std::vector<Level> &levels = m_Levels[c];
		m_iChosenLevel[c] = -1;
		if( levels.empty() )
			return;
		// The last level the value reaches; below them all, the first.
		size_t l = 0;
		// With thresholds 0, 100 and 200, a value of 150 passes 100, stops at 200 and picks index
		// 1. A value of -5 stays at index 0, whose own threshold is not tested.
		while( l + 1 < levels.size() && val >= levels[l + 1].m_fIfLessThan )
			++l;
		m_iChosenLevel[c] = int( l );
		text.RunCommands( levels[l].m_Command );
	};

	// Shows "?" with value 0. Past this point an item's pTrail or pSteps is not null, since every
	// row has NEED_NOTES; the reads below depend on that.
	if( ( g_Contents[c].needs & NEED_NOTES ) && !bHaveNotes )
		return Show();
	if( ( g_Contents[c].needs & NEED_PROFILE ) && !( PROFILEMAN && PROFILEMAN->IsPersistentProfile( m_PlayerNumber ) ) )
	{
		str = "N/A";
		return Show();
	}

	const Profile *pMachine = PROFILEMAN ? PROFILEMAN->GetMachineProfile() : nullptr;
	const Profile *pProfile = PROFILEMAN ? PROFILEMAN->GetProfile( m_PlayerNumber ) : nullptr;
	const HighScoreList *pMachineList = nullptr, *pProfileList = nullptr;
	// Without both halves of the pair the lists stay null and the scores count as 0.
	if( bCourseItem && pCourse && pTrail )
	{
		if( pMachine )
			pMachineList = &pMachine->GetCourseHighScoreList( pCourse, pTrail );
		if( pProfile )
			pProfileList = &pProfile->GetCourseHighScoreList( pCourse, pTrail );
	}
	else if( !bCourseItem && pSong && pSteps )
	{
		if( pMachine )
			pMachineList = &pMachine->GetStepsHighScoreList( pSong, pSteps );
		if( pProfile )
			pProfileList = &pProfile->GetStepsHighScoreList( pSong, pSteps );
	}
	const auto TopPercent = []( const HighScoreList *p ) { return p ? p->GetTopScore().m_fPercentDP : 0.0f; };

	const int iCategory = NoteCountCategory( c );
	if( iCategory != -1 )
	{
		const RadarValues &rv = bCourseItem ? pTrail->GetRadarValues() : pSteps->GetOriginal()->GetRadarValues();
		val = rv[RadarCategory( iCategory )];
	}
	else
		switch( c )
		{
		// The name item takes the score as its value too, so its levels follow the score rather
		// than the name.
		case SONG_MACHINE_HIGH_SCORE: case SONG_MACHINE_HIGH_NAME:
		case COURSE_MACHINE_HIGH_SCORE: case COURSE_MACHINE_HIGH_NAME:
			val = TopPercent( pMachineList );
			break;
		case SONG_PROFILE_HIGH_SCORE: case COURSE_PROFILE_HIGH_SCORE:
			val = TopPercent( pProfileList );
			break;
		default:
			break;
		}

	// Leaves the "?" instead of printing "-1"; Show still picks a level for -1.
	if( val == -1 )
		return Show();

	if( iCategory != -1 )
		str = ssprintf( "%.0f", val );
	else
		switch( c )
		{
		case SONG_MACHINE_HIGH_SCORE:
			// Only the text differs for a player's edit; val keeps the machine score and still
			// picks the level.
			str = pSteps->IsPlayerEdit() ? CStdString( "N/A" ) : FormatPercentScore( val );
			break;
		case SONG_PROFILE_HIGH_SCORE: case COURSE_MACHINE_HIGH_SCORE: case COURSE_PROFILE_HIGH_SCORE:
			str = FormatPercentScore( val );
			break;
		case SONG_MACHINE_HIGH_NAME: case COURSE_MACHINE_HIGH_NAME:
			if( pMachineList == nullptr || pMachineList->vHighScores.empty() )
				str = EMPTY_MACHINE_HIGH_SCORE_NAME.GetValue();
			else
			{
				str = pMachineList->GetTopScore().m_sName;
				if( str.empty() )
					str = "????";
			}
			break;
		default:
			break;
		}
	Show();
}
