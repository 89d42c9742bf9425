// widgettool: the statistics and result widgets: a player's pane for a
// chart, the difficulty list's row windows, the life and combo graphs of a
// stage, and the radar's rim points.

#include "CoreTool.h"
#include "WidgetToolServices.h"
#include "core/global.h"
#include "charts/Steps.h"
#include "gamestate/PlayerStageStats.h"
#include "gamestate/StageStats.h"
#include "songs/Song.h"
#include "widgets/ComboGraph.h"
#include "widgets/DifficultyList.h"
#include "widgets/GraphDisplay.h"
#include "widgets/GrooveRadar.h"
#include "widgets/PaneDisplay.h"
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace
{
// Fills the statistics widgets with data from the command line or from a song folder and prints
// the numbers they work out. The pane command reads a real song and optionally a profile, while
// the life graph command builds songs and stage statistics in memory. The difficulty list and
// radar commands feed plain numbers to a single calculation. The commands share ParseArgs for
// their options, and widgets that depend on the current song or music rate read it from GAMESTATE,
// which must be set first.
const char *const PANE_USAGE = "pane --songs ROOT --song GROUP/FOLDER --difficulty D [--profile DIR]   every item's text and chosen level "
	"of player 1's pane for the song's dance-single chart of difficulty D";
const char *const DIFFLIST_USAGE = "difflist --shown K --rows N --p1 R [--p2 R]   each row's slot and hidden flag with K slots shown";
const char *const LIFEGRAPH_USAGE = "lifegraph --life \"t:v[:W1..W5|Miss],...\" --combos \"start+len:count,...\" --songs L1,L2,... [--rate R] [--colorize]   "
	"the life graph's segment arrays, song boundaries and marker, and the combo bars, for songs of L1, L2 ... seconds";
const char *const RADAR_USAGE = "radar --values a,b,c,d,e   the rim points of player 1's pentagon for Stream, Voltage, Air, Freeze, Chaos";

// Pairs of "--name value"; false on anything else.
bool ParseArgs( const std::vector<std::string> &args, std::map<std::string, std::string> &out, std::initializer_list<const char *> flags = {} )
{
	// The index moves inside the body, by one for a flag and by two for a name with its value.
	for( size_t i = 0; i < args.size(); )
	{
		bool bFlag = false;
		for( const char *f: flags )
			bFlag |= args[i] == f;
		if( bFlag )
		{
			// A flag is stored as "1", but callers test only whether the name is present.
			out[args[i++]] = "1";
			continue;
		}
		// Only the name must begin with dashes; the value may be anything, so negative numbers
		// pass. Names are not checked against a list, and a repeated name keeps its last value.
		if( args[i].compare( 0, 2, "--" ) != 0 || i + 1 >= args.size() )
			return false;
		out[args[i]] = args[i + 1];
		i += 2;
	}
	return true;
}

std::vector<float> Floats( const std::string &s )
{
	std::vector<CStdString> v;
	split( s, ",", v, true );
	std::vector<float> out;
	// Text that is not a number becomes 0 through atof instead of being refused.
	for( const CStdString &x: v )
		out.push_back( (float) atof( x.c_str() ) );
	return out;
}

int PaneCmd( const std::vector<std::string> &args )
{
	std::map<std::string, std::string> a;
	if( !ParseArgs( args, a ) || !a.count( "--songs" ) || !a.count( "--song" ) || !a.count( "--difficulty" ) )
		return CoreToolUsage( PANE_USAGE );
	WidgetToolServices services( "", a["--songs"] );
	UseDanceSingle();
	// The song is looked up by its folder inside the mounted song root, with the closing slash as
	// part of the key.
	Song *pSong = SONGMAN->GetSongFromDir( "/Songs/" + a["--song"] + "/" );
	if( pSong == nullptr )
	{
		fprintf( stderr, "widgettool pane: no song \"%s\"\n", a["--song"].c_str() );
		return 2;
	}
	const Difficulty dc = StringToDifficulty( a["--difficulty"] );
	// An unknown difficulty leaves the steps null. That is not an error: the output says "none"
	// and the pane is still filled for the song alone.
	Steps *pSteps = dc < NUM_DIFFICULTIES ? pSong->GetOneSteps( STEPS_TYPE_DANCE_SINGLE, dc ) : nullptr;
	if( a.count( "--profile" ) )
	{
		CStdString sDir = HostAbsolutePath( a["--profile"] );
		// The profile directory gets a closing slash if it has none, so /data/p becomes /data/p/.
		if( sDir.Right( 1 ) != "/" )
			sDir += "/";
		PROFILEMAN->LoadProfile( PLAYER_1, sDir, false );
	}
	GAMESTATE->m_SortOrder = SORT_GROUP;
	// The song and steps must be in place before SetFromGameState, which takes what it shows from
	// there.
	GAMESTATE->m_pCurSong.Set( pSong );
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( pSteps );
	printf( "song %s, steps %s\n", pSong->GetDisplayMainTitle().c_str(), pSteps ? DifficultyToString( dc ).c_str() : "none" );
	PaneDisplay pane;
	pane.SetName( "PaneDisplayP1" );
	pane.Load( "PaneDisplay", PLAYER_1 );
	pane.SetFromGameState( SORT_GROUP );
	// Other panes have contents in the same enumeration, so only those belonging to the song pane
	// are printed.
	for( int i = 0; i < NUM_PANE_CONTENTS; ++i )
		if( GetPaneOfContents( PaneContents( i ) ) == PANE_SONG )
			printf( "  %s: \"%s\", level %d\n", PaneContentsToString( PaneContents( i ) ).c_str(),
				pane.GetText( PaneContents( i ) ).GetText().c_str(), pane.GetChosenLevel( PaneContents( i ) ) );
	// The game state holds bare pointers to the song and its steps, so they are cleared before the
	// services go away.
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( nullptr );
	GAMESTATE->m_pCurSong.Set( nullptr );
	return 0;
}

int DiffListCmd( const std::vector<std::string> &args )
{
	std::map<std::string, std::string> a;
	if( !ParseArgs( args, a ) || !a.count( "--shown" ) || !a.count( "--rows" ) || !a.count( "--p1" ) )
		return CoreToolUsage( DIFFLIST_USAGE );
	const int iShown = atoi( a["--shown"].c_str() ), n = atoi( a["--rows"].c_str() );
	// Without --p2 the second row is -1, which stands for no second player. Player 1's row is
	// required and may not be negative.
	const int iP1 = atoi( a["--p1"].c_str() ), iP2 = a.count( "--p2" ) ? atoi( a["--p2"].c_str() ) : -1;
	if( iShown < 0 || n < 0 || iP1 < 0 )
		return CoreToolUsage( DIFFLIST_USAGE );
	std::vector<float> vSlots;
	std::vector<bool> vHidden;
	// A static calculation on plain numbers, so this command starts no services. It fills one slot
	// and one hidden flag for each row.
	DifficultyList::PositionRows( n, iShown, iP1, iP2, vSlots, vHidden );
	for( int i = 0; i < n; ++i )
		printf( "row %d: slot %g%s\n", i, vSlots[i], vHidden[i] ? ", hidden" : "" );
	return 0;
}

void PrintArrays( const GraphDisplay &g )
{
	// Indexed by the number GetSegmentArray returns, so the order here must follow the graph's own
	// arrays.
	static const char *const NAMES[] = { "plain", "colour 1", "colour 2", "colour 3" };
	// Runs of segments by the array they are drawn in.
	int iStart = 0;
	// Runs one step past the last segment to close the final run, and the end test comes first so
	// that no segment beyond the end is read. Four segments in arrays 0, 0, 1, 1 print as 0-1
	// plain and 2-3 colour 1.
	for( int i = 1; i <= GraphDisplay::NUM_SEGMENTS; ++i )
		if( i == GraphDisplay::NUM_SEGMENTS || g.GetSegmentArray( i ) != g.GetSegmentArray( iStart ) )
		{
			printf( "  segments %d-%d: %s\n", iStart, i - 1, NAMES[g.GetSegmentArray( iStart )] );
			iStart = i;
		}
	printf( "  values:" );
	// A sample of every twentieth value keeps the line short.
	for( int i = 0; i < GraphDisplay::VALUE_RESOLUTION; i += 20 )
		printf( " %g", g.GetValues()[i] );
	printf( "\n" );
}

int LifeGraphCmd( const std::vector<std::string> &args )
{
	std::map<std::string, std::string> a;
	if( !ParseArgs( args, a, { "--colorize" } ) || !a.count( "--life" ) || !a.count( "--songs" ) )
		return CoreToolUsage( LIFEGRAPH_USAGE );
	WidgetToolServices services( "", "" );
	UseDanceSingle();
	// The rate is set before the graph is filled, since it is part of the global song options.
	GAMESTATE->m_SongOptions.m_fMusicRate = a.count( "--rate" ) ? (float) atof( a["--rate"].c_str() ) : 1.0f;

	StageStats ss;
	PlayerStageStats &pss = ss.m_player[PLAYER_1];
	// Owns the songs, while the stage statistics get bare pointers. Each song is allocated on its
	// own, so those pointers stay good as the vector grows.
	std::vector<std::unique_ptr<Song>> vSongs;
	for( float fLen: Floats( a["--songs"] ) )
	{
		vSongs.emplace_back( new Song );
		// At 60 beats a minute one beat lasts one second, so a length in seconds can be used
		// directly as the last beat: 90 seconds ends at beat 90.
		vSongs.back()->m_Timing.SetBPMAtBeat( 0, 60 );
		vSongs.back()->m_fFirstBeat = 0;
		vSongs.back()->m_fLastBeat = fLen;
		ss.vpPlayedSongs.push_back( vSongs.back().get() );
	}
	// "t:v" stamps life v at second t; "t:v:W" with a judgment W1..W5 or Miss.
	std::vector<CStdString> vLife;
	split( a["--life"], ",", vLife, true );
	for( const CStdString &s: vLife )
	{
		float t = 0, v = 0;
		char szJudge[16] = "W1";
		// Time and life are required and the judgment is optional, keeping W1 if absent. The limit
		// of 15 characters leaves room for the closing zero in the buffer.
		if( sscanf( s.c_str(), "%f:%f:%15s", &t, &v, szJudge ) < 2 )
			return CoreToolUsage( LIFEGRAPH_USAGE );
		const std::string j = szJudge;
		// Anything not listed counts as TNS_MARVELOUS, W1 included. "12:0.5:W3" thus records life
		// 0.5 at second 12 with TNS_GREAT.
		const TapNoteScore tns = j == "W2" ? TNS_PERFECT : j == "W3" ? TNS_GREAT : j == "W4" ? TNS_GOOD : j == "W5" ? TNS_BOO
			: j == "Miss" ? TNS_MISS : TNS_MARVELOUS;
		pss.SetLifeRecordAt( v, t, tns );
	}
	std::vector<CStdString> vCombos;
	split( a["--combos"], ",", vCombos, true );
	for( const CStdString &s: vCombos )
	{
		PlayerStageStats::Combo_t c;
		// "10+5:40" is a combo of 40 that starts at second 10 and lasts 5 seconds.
		if( sscanf( s.c_str(), "%f+%f:%d", &c.fStartSecond, &c.fSizeSeconds, &c.cnt ) != 3 )
			return CoreToolUsage( LIFEGRAPH_USAGE );
		pss.ComboList.push_back( c );
	}

	GraphDisplay g;
	g.Load( THEME->GetPathG( "ScreenEvaluation LifeGraph p1" ), 0.5f, THEME->GetPathG( "ScreenEvaluation JustBarely" ), a.count( "--colorize" ) != 0,
		THEME->GetPathG( "ScreenEvaluation LifeGraph FFC p1" ), THEME->GetPathG( "ScreenEvaluation LifeGraph FEC p1" ),
		THEME->GetPathG( "ScreenEvaluation LifeGraph FGC p1" ) );
	g.ShowLifeRecord( ss, pss, THEME->GetPathG( "ScreenEvaluation SongBoundary" ) );
	g.Update( 1 );
	printf( "life graph, %g wide, total %g s\n", g.GetUnzoomedWidth(), g.GetTotalSeconds() );
	PrintArrays( g );
	// Positions are read from the destination tween state, so they show where an actor ends up
	// even if it is still moving. That accessor is not const, hence the cast.
	for( const std::unique_ptr<Actor> &p: g.GetSongBoundaries() )
		printf( "  boundary at x %g\n", const_cast<Actor &>( *p ).DestTweenState().pos.x );
	const Actor *pMarker = g.GetJustBarely();
	bool bMarker = false;
	// The marker counts only if it is among the graph's children; having the pointer alone does
	// not mean that it was placed.
	for( const Actor *c: g.GetChildren() )
		bMarker |= c == pMarker;
	if( !bMarker )
		printf( "  no marker\n" );
	else if( !pMarker->GetVisible() )
		printf( "  marker hidden\n" );
	else
		printf( "  marker at x %g\n", const_cast<Actor *>( pMarker )->DestTweenState().pos.x );

	ComboGraph cg;
	cg.SetName( "ComboGraphP1" );
	cg.Load( "ScreenEvaluation", "ComboGraph p1", ss, pss );
	for( size_t i = 0; i < cg.GetBars().size(); ++i )
	{
		Actor::TweenState &d = const_cast<Actor &>( *cg.GetBars()[i] ).DestTweenState();
		printf( "  bar %d%s: crop left %g, right %g\n", int( i ), cg.IsMaxBar( int( i ) ) ? " max" : "", d.crop[0], d.crop[2] );
	}
	// The numbers are stored as plain actors, so the cast relies on each of them being a
	// BitmapText.
	for( const std::unique_ptr<Actor> &p: cg.GetNumbers() )
		printf( "  number \"%s\" at x %g\n", static_cast<const BitmapText &>( *p ).GetText().c_str(), const_cast<Actor &>( *p ).DestTweenState().pos.x );
	// The music rate is global and goes back to normal once the widgets are done.
	GAMESTATE->m_SongOptions.m_fMusicRate = 1;
	return 0;
}

int RadarCmd( const std::vector<std::string> &args )
{
	std::map<std::string, std::string> a;
	if( !ParseArgs( args, a ) || !a.count( "--values" ) )
		return CoreToolUsage( RADAR_USAGE );
	const std::vector<float> v = Floats( a["--values"] );
	// SetValues receives a bare pointer without a length, so the count must be exact before the
	// call.
	if( v.size() != GrooveRadar::NUM_SHOWN_RADAR_CATEGORIES )
		return CoreToolUsage( RADAR_USAGE );
	WidgetToolServices services( "", "" );
	GrooveRadar radar;
	GrooveRadar::GrooveRadarValueMap &map = radar.GetValueMap();
	map.SetValues( PLAYER_1, v.data() );
	printf( "radius %g\n", map.GetRadius() );
	// One point more than there are categories: five values give points 0 to 5.
	for( int i = 0; i < GrooveRadar::NUM_SHOWN_RADAR_CATEGORIES + 1; ++i )
	{
		const RageVector2 p = map.GetRimPoint( PLAYER_1, i );
		printf( "  point %d: %.1f, %.1f\n", i, p.x, p.y );
	}
	return 0;
}

CoreToolCommand g_Pane( "pane", PANE_USAGE, PaneCmd );
CoreToolCommand g_DiffList( "difflist", DIFFLIST_USAGE, DiffListCmd );
CoreToolCommand g_LifeGraph( "lifegraph", LIFEGRAPH_USAGE, LifeGraphCmd );
CoreToolCommand g_Radar( "radar", RADAR_USAGE, RadarCmd );
}
