// gametool arrow: every arrow-position, rotation, zoom and visibility value
// of one column at the beats asked for.

#include "CoreTool.h"
#include "core/global.h"
#include "actors/Actor.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "gamestate/GameState.h"
#include "playfield/ArrowEffects.h"
#include <cstdlib>

namespace
{
// The time hook is a plain function pointer and can carry no state, so the clock value sits in a
// global. It stays at the "--clock" value for the whole run, which makes time-driven effects
// repeatable.
float g_fClock = 0;
float ReadClock() { return g_fClock; }

int Arrow( const std::vector<std::string> &args )
{
	const char *szUsage = "arrow [--style S] [--mods TEXT] [--col C] [--beat B]... [--song-beat S] [--reverse-offset R] "
		"[--stage-seed N] [--clock T]";
	CStdString sStyle = "single", sMods;
	int iCol = 0, iSeed = 1000;
	float fSongBeat = 0, R = 256;
	std::vector<float> afBeats;
	for( size_t i = 0; i < args.size(); ++i )
	{
		if( i + 1 >= args.size() )
			return CoreToolUsage( szUsage );
		// The declarators are evaluated left to right: the name is read first, then i moves on to
		// the value. The test above has made sure that the value exists.
		const std::string &a = args[i], &v = args[++i];
		if( a == "--style" ) sStyle = v;
		else if( a == "--mods" ) sMods = v;
		else if( a == "--col" ) iCol = atoi( v.c_str() );
		else if( a == "--beat" ) afBeats.push_back( strtof( v.c_str(), nullptr ) );
		else if( a == "--song-beat" ) fSongBeat = strtof( v.c_str(), nullptr );
		else if( a == "--reverse-offset" ) R = strtof( v.c_str(), nullptr );
		else if( a == "--stage-seed" ) iSeed = atoi( v.c_str() );
		else if( a == "--clock" ) g_fClock = strtof( v.c_str(), nullptr );
		else return CoreToolUsage( szUsage );
	}
	// One beat is printed even when none was asked for.
	if( afBeats.empty() )
		afBeats.push_back( 1 );

	PrefsManager prefs;
	PREFSMAN = &prefs;
	Actor::SetProgramTimeFn( &ReadClock );
	int iRet = 0;
	{
		// The game state has its own scope so that it is destroyed while PREFSMAN and the clock
		// hook are still in place.
		GameState gs;
		gs.m_pCurGame = GameManager::StringToGame( "dance" );
		gs.m_pCurStyle.Set( GameManager::GameAndStringToStyle( gs.m_pCurGame, sStyle ) );
		// The style is tested first, because an unknown name gives none and the column count is
		// read through it.
		if( !gs.GetCurrentStyle() || iCol < 0 || iCol >= gs.GetCurrentStyle()->m_iColsPerPlayer )
		{
			fprintf( stderr, "no style \"%s\" with column %d\n", sStyle.c_str(), iCol );
			iRet = 1;
		}
		else
		{
			gs.m_fSongBeat = gs.m_fSongBeatVisible = fSongBeat;
			// Two beats a second is 120 BPM, a fixed tempo in place of one from a song.
			gs.m_fCurBPS = 2;
			gs.m_iStageSeed = iSeed;
			PlayerState *ps = gs.m_pPlayerState[0];
			ps->m_PlayerNumber = PLAYER_1;
			// The options come from "--mods" and are set before the loop, so the beats of a run
			// share the same modifiers.
			ps->m_CurrentPlayerOptions.FromString( sMods );
			for( float b: afBeats )
			{
				float fPeak;
				bool bPastPeak;
				// Gives the scroll offset and fills in the peak values. Most calls below take this
				// offset y; NoteRotationZ and NotePassedFade take the beat itself.
				const float y = NoteScrollOffset( ps, iCol, b, fPeak, bPastPeak );
				float fY = NotePositionY( ps, iCol, y, R );
				// A separate copy for printing. The call below receives fY in the same argument
				// list, where the order of evaluation is not fixed.
				const float fYPos = fY;
				printf( "beat %g: offset %.4f peak %g past-peak %d\n", b, y, fPeak, bPastPeak );
				// The last value turns the position back into an offset, to be compared with the
				// offset on the line above.
				printf( "  x %.4f y %.4f (no reverse %.4f) z %.4f; offset from y %.4f\n", NotePositionX( ps, iCol, y ), fYPos,
					NotePositionY( ps, iCol, y, R, false ), NotePositionZ( ps, iCol, y ), NoteScrollOffsetFromPositionY( ps, iCol, fY, R ) );
				printf( "  rotation %.4f %.4f %.4f; confusion %.4f %.4f %.4f\n", NoteRotationX( ps, iCol, y ), NoteRotationY( ps, iCol, y ),
					NoteRotationZ( ps, iCol, b ), NoteConfusionRotationX( ps, iCol ), NoteConfusionRotationY( ps, iCol ), NoteConfusionRotationZ( ps, iCol ) );
				printf( "  zoom %.4f (%.4f %.4f %.4f) skew %.4f\n", NoteZoom( ps, y, iCol ), NoteZoomX( ps, y, iCol ), NoteZoomY( ps, y, iCol ),
					NoteZoomZ( ps, y, iCol ), NoteSkew( ps, y, iCol ) );
				printf( "  visible %.4f mine %.4f hold %.4f; alpha %g glow %.4f\n", NotePercentVisible( ps, iCol, y, R ),
					MinePercentVisible( ps, iCol, y, R ), HoldPercentVisible( ps, iCol, y, R ), NoteAlpha( ps, iCol, y, -1, R ), NoteGlow( ps, iCol, y, -1, R ) );
				printf( "  channels %.4f %.4f %.4f; passed fade %.4f\n", NoteColorChannelRed( ps, iCol, y, R ),
					NoteColorChannelGreen( ps, iCol, y, R ), NoteColorChannelBlue( ps, iCol, y, R ), NotePassedFade( ps, b ) );
			}
		}
	}
	// Undone before prefs goes out of scope, so neither global is left pointing at this command's
	// data.
	Actor::SetProgramTimeFn( nullptr );
	PREFSMAN = nullptr;
	return iRet;
}
CoreToolCommand g_Arrow( "arrow", "arrow [--style S] [--mods TEXT] [--col C] [--beat B]... [--song-beat S] [--reverse-offset R] [--stage-seed N] [--clock T]   every arrow function per beat", Arrow );
}
