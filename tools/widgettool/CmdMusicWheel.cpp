// widgettool: the music wheel over a song folder, its shown list and state
// step by step.

#include "CoreTool.h"
#include "WidgetToolServices.h"
#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "core/RandomGenerator.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "widgets/MusicWheel.h"
#include <cstdio>
#include <cstdlib>

namespace
{
const char *const MUSICWHEEL_USAGE = "musicwheel --songs ROOT [--sort S] [--mode M] [--seed N] [--script \"sort Title; select; "
	"update 0.1; move +1; next; roulette; random; tweenon; tweenoff; ...\"]   the shown list, then the state, selection and "
	"broadcasts after each step";

// Indexed by a record's m_Type, so the names must stay in the order of that enum, with one for
// each value it can take.
const char *const TYPE_NAMES[] = { "generic", "section", "song", "roulette", "random", "portal", "course", "sort" };

// Collects the messages it is subscribed to, in the order they arrive. PrintState prints and then
// empties the list, so each step shows just the broadcasts since the previous one.
struct Broadcasts: IMessageSubscriber
{
	std::vector<std::string> m_as;
	void HandleMessage( const CStdString &s ) override { m_as.push_back( s ); }
};

void PrintList( const MusicWheel &w )
{
	const std::vector<WheelItemData *> &v = w.GetShownList();
	printf( "  shown: %d records\n", (int) v.size() );
	for( const WheelItemData *d: v )
	{
		// Songs and courses show their title. Other records, and those whose song or course
		// pointer is null, keep the record's own text.
		CStdString sText = d->m_sText;
		if( d->m_Type == TYPE_SONG && d->m_pSong != nullptr )
			sText = d->m_pSong->GetTranslitMainTitle();
		else if( d->m_Type == TYPE_COURSE && d->m_pCourse != nullptr )
			sText = d->m_pCourse->GetDisplayFullTitle();
		// The selection is found by comparing addresses, so of two records with the same text only
		// the selected one is marked.
		printf( "  %s \"%s\" (%g,%g,%g,%g)%s\n", TYPE_NAMES[d->m_Type], sText.c_str(), d->m_color.r, d->m_color.g, d->m_color.b,
			d->m_color.a, d == w.GetSelectedData() ? " selected" : "" );
	}
}

void PrintState( MusicWheel &w, Broadcasts &b, WidgetToolServices &services )
{
	// Indexed by w.GetState(), so the order must match the wheel's state enum, like TYPE_NAMES
	// above.
	static const char *const STATES[] = { "SELECTING", "SELECTING_MUSIC", "FLYING_OFF_BEFORE_NEXT_SORT", "FLYING_ON_AFTER_NEXT_SORT",
		"TWEENING_ON_SCREEN", "TWEENING_OFF_SCREEN", "WAITING_OFF_SCREEN", "ROULETTE_SPINNING", "ROULETTE_SLOWING_DOWN",
		"RANDOM_SPINNING", "LOCKED" };
	const WheelItemData *d = w.GetSelectedData();
	printf( "  state %s, sort %s, selection %d (%s), offset %g\n", STATES[w.GetState()], SortOrderToString( GAMESTATE->m_SortOrder ).c_str(),
		w.GetCurrentIndex(), d ? TYPE_NAMES[d->m_Type] : "none", w.GetPositionOffset() );
	for( const std::string &s: b.m_as )
		printf( "  broadcast: %s\n", s.c_str() );
	b.m_as.clear();
	for( const std::string &s: services.TakeSounds() )
		printf( "  sound: %s\n", s.c_str() );
}

int MusicWheelCmd( const std::vector<std::string> &args )
{
	std::string sSongs, sSort, sMode, sScript;
	unsigned iSeed = 1;
	for( size_t i = 0; i + 1 < args.size(); i += 2 )
	{
		if( args[i] == "--songs" )
			sSongs = args[i + 1];
		else if( args[i] == "--sort" )
			sSort = args[i + 1];
		else if( args[i] == "--mode" )
			sMode = args[i + 1];
		else if( args[i] == "--seed" )
			iSeed = (unsigned) strtoul( args[i + 1].c_str(), nullptr, 10 );
		else if( args[i] == "--script" )
			sScript = args[i + 1];
		else
			return CoreToolUsage( MUSICWHEEL_USAGE );
	}
	// The loop reads whole pairs only, so a last option without a value shows up here, as an odd
	// count.
	if( sSongs.empty() || args.size() % 2 != 0 )
		return CoreToolUsage( MUSICWHEEL_USAGE );

	WidgetToolServices services( "", sSongs );
	// Seeded before the wheel exists, so that the same seed and script repeat the same random
	// picks.
	g_RandomNumberGenerator.Seed( iSeed );
	// Static because the function passed below captures nothing: it can reach a static variable
	// but not the local iSeed.
	static unsigned s_iSeed;
	s_iSeed = iSeed;
	MusicWheel::SetShuffleSeedFn( []() { return s_iSeed; } );
	// One player on dance-single: the songs with such charts show.
	UseDanceSingle();
	GAMESTATE->m_sPreferredSongGroup = GROUP_ALL_MUSIC;
	GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
	if( !sMode.empty() )
	{
		GAMESTATE->m_PlayMode = StringToPlayMode( sMode );
		// An unknown name comes back as a value outside the valid modes, so the range test is what
		// detects it. The sort below is tested in the same way.
		if( GAMESTATE->m_PlayMode >= NUM_PLAY_MODES )
		{
			fprintf( stderr, "widgettool musicwheel: no play mode \"%s\"\n", sMode.c_str() );
			return 2;
		}
	}
	if( !sSort.empty() )
	{
		const SortOrder so = StringToSortOrder( sSort );
		if( so >= NUM_SORT_ORDERS )
		{
			fprintf( stderr, "widgettool musicwheel: no sort \"%s\"\n", sSort.c_str() );
			return 2;
		}
		// Has to be set before the wheel loads, as that is when a preferred order can still shape
		// the first list.
		GAMESTATE->m_PreferredSortOrder = so;
	}

	// Declared outside the wheel's block and subscribed before the wheel is made: broadcasts sent
	// during Load appear in the first printed state, and the subscriber outlives the wheel.
	Broadcasts b;
	for( const char *m: { "StartRoulette", "StartRandom", "SortOrderChanged", "CurrentSongChanged" } )
		MESSAGEMAN->Subscribe( &b, m );
	int iRet = 0;
	{
		MusicWheel w;
		w.Load( "MusicWheel" );
		printf( "load\n" );
		printf( "  songs: %d\n  took: %s\n", SONGMAN->GetNumSongs(), w.GetBuildTimes().c_str() );
		PrintList( w );
		PrintState( w, b, services );
		for( const std::vector<std::string> &step: SplitScript( sScript ) )
		{
			const std::string &sVerb = step[0];
			const std::string sArg = step.size() > 1 ? step[1] : "";
			// Set by the steps after which the whole list is printed again; the others, such as
			// "move", print only the state.
			bool bList = false;
			if( sVerb == "sort" )
			{
				const SortOrder so = StringToSortOrder( sArg );
				// The range test stands first, so an unknown sort name never reaches ChangeSort
				// and simply prints "false".
				printf( "sort %s: %s\n", sArg.c_str(), so < NUM_SORT_ORDERS && w.ChangeSort( so ) ? "true" : "false" );
				bList = true;
			}
			else if( sVerb == "next" )
				printf( "next: %s\n", w.NextSort() ? "true" : "false" ), bList = true;
			else if( sVerb == "select" )
				printf( "select: %s\n", w.Select() ? "true" : "false" ), bList = true;
			else if( sVerb == "move" )
				w.Move( atoi( sArg.c_str() ) ), printf( "move %s\n", sArg.c_str() );
			else if( sVerb == "change" )
				w.ChangeMusic( atoi( sArg.c_str() ) ), printf( "change %s\n", sArg.c_str() );
			else if( sVerb == "roulette" )
				w.StartRoulette(), printf( "roulette\n" );
			else if( sVerb == "random" )
				w.StartRandom(), printf( "random\n" );
			else if( sVerb == "tweenon" )
				w.TweenOnScreen( false ), printf( "tweenon\n" );
			else if( sVerb == "tweenoff" )
				w.TweenOffScreen( false ), printf( "tweenoff\n" );
			else if( sVerb == "update" && !sArg.empty() )
			{
				float fLeft = (float) atof( sArg.c_str() );
				// Cuts the time into frames of at most 1/60 s: 0.04 becomes two full frames and
				// one of about 0.0067. The 1e-6 limit keeps a rounding remainder from adding a
				// frame, so 0.1 gives six.
				while( fLeft > 1e-6f )
				{
					const float f = std::min( fLeft, 1 / 60.0f );
					// The clock moves on before the update, by the same step, so the wheel sees
					// the time at the frame's end.
					WidgetToolServices::Clock() += f;
					w.Update( f );
					fLeft -= f;
				}
				printf( "update %s\n", sArg.c_str() );
				bList = true;
			}
			else
			{
				fprintf( stderr, "widgettool musicwheel: unknown step \"%s\"\n", sVerb.c_str() );
				iRet = 2;
				break;
			}
			if( bList )
				PrintList( w );
			PrintState( w, b, services );
			// The selected song is asked for only when the selected record is a song.
			const Song *pSong = w.GetSelectedType() == TYPE_SONG ? w.GetSelectedSong() : nullptr;
			if( pSong != nullptr )
				printf( "  song: %s\n", pSong->GetTranslitMainTitle().c_str() );
		}
	}
	// The same four names as in the Subscribe loop: b is a local, so no subscription may outlast
	// this function.
	for( const char *m: { "StartRoulette", "StartRandom", "SortOrderChanged", "CurrentSongChanged" } )
		MESSAGEMAN->Unsubscribe( &b, m );
	GAMESTATE->m_pCurStyle.Set( nullptr );
	return iRet;
}

CoreToolCommand g_MusicWheel( "musicwheel", MUSICWHEEL_USAGE, MusicWheelCmd );
}
