// gametool: modifier strings, song options and stage counting from a shell.

#include "CoreTool.h"
#include "core/global.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerOptions.h"
#include "gamestate/SongOptions.h"
#include "songs/Song.h"
#include <cstdlib>
#include <cstring>

namespace
{
// Prints each element of a that differs from its default in d, as level and speed. The label comes
// from name, or from the group and index when name is null: element 2 of "FieldZoom" prints as
// "FieldZoom[2]". The three arrays must hold at least iCount elements.
void PrintChangedArray( const char *szGroup, int iCount, const char *(*name)( int ), const float *a, const float *sa,
	const float *d )
{
	// The comparison is exact and looks at the level alone, so an entry with a new speed but the
	// default level is not printed. The string from ssprintf lives until the printf call is over,
	// which keeps its c_str() valid.
	for( int i = 0; i < iCount; ++i )
		if( a[i] != d[i] )
			printf( "%s = %g *%g\n", name ? name( i ) : ssprintf( "%s[%d]", szGroup, i ).c_str(), a[i], sa[i] );
}

// Parses the text into one PlayerOptions and compares it, member by member, with a second one left
// at its defaults. Only the differences are printed, so text that changes nothing yields just the
// GetString line.
int Mods( const std::vector<std::string> &args )
{
	if( args.size() != 1 )
		return CoreToolUsage( "mods \"TEXT\"" );
	PlayerOptions po, def;
	po.FromString( args[0] );
// Pastes the name onto both members and prints it as the label: SCALAR( Dark ) compares m_fDark
// with its default and prints "Dark = " with that level and m_SpeedfDark. A new scalar option has
// to be added to the list below to show up.
#define SCALAR( n ) if( po.m_f##n != def.m_f##n ) printf( #n " = %g *%g\n", po.m_f##n, po.m_Speedf##n );
	SCALAR( MaxScrollTempo ) SCALAR( ConstantScroll ) SCALAR( ScrollSpeed ) SCALAR( ConstantScrollTempo )
	SCALAR( GlobalModTimer ) SCALAR( GlobalModTimerMult ) SCALAR( GlobalModTimeOffset ) SCALAR( Dark ) SCALAR( Blind )
	SCALAR( DisableMines ) SCALAR( Cover ) SCALAR( ViewTilt ) SCALAR( ViewSkew ) SCALAR( NoHoldJudge )
	SCALAR( RandomSpeed ) SCALAR( Passmark ) SCALAR( JudgeScale )
#undef SCALAR
	PrintChangedArray( "", PlayerOptions::NUM_ACCELS, PlayerOptions::AccelName, po.m_fAccels, po.m_SpeedfAccels, def.m_fAccels );
	PrintChangedArray( "", PlayerOptions::NUM_EFFECTS, PlayerOptions::EffectName, po.m_fEffects, po.m_SpeedfEffects, def.m_fEffects );
	PrintChangedArray( "", PlayerOptions::NUM_APPEARANCES, PlayerOptions::AppearanceName, po.m_fAppearances, po.m_SpeedfAppearances, def.m_fAppearances );
	PrintChangedArray( "", PlayerOptions::NUM_SCROLLS, PlayerOptions::ScrollName, po.m_fScrolls, po.m_SpeedfScrolls, def.m_fScrolls );
	// No name function is passed from here on, so the lines carry a group and an index, such as
	// "FieldTransform[0]".
	PrintChangedArray( "FieldTransform", PlayerOptions::NUM_FIELD_TRANSFORMS, nullptr, po.m_fFieldTransforms, po.m_SpeedfFieldTransforms, def.m_fFieldTransforms );
	PrintChangedArray( "FieldZoom", PlayerOptions::NUM_FIELD_ZOOMS, nullptr, po.m_fFieldZooms, po.m_SpeedfFieldZooms, def.m_fFieldZooms );
	PrintChangedArray( "SplineType", PlayerOptions::NUM_SPLINE_TYPES, nullptr, po.m_fSplineTypes, po.m_SpeedfSplineTypes, def.m_fSplineTypes );
	// One call for each array, with the array's number in the group: column 3 of array 2 prints as
	// "ColumnArray2[3]".
	for( int a = 0; a < PlayerOptions::NUM_COLUMN_ARRAYS; ++a )
		PrintChangedArray( ssprintf( "ColumnArray%d", a ).c_str(), PlayerOptions::MAX_COLUMNS, nullptr, po.m_fColumns[a], po.m_SpeedfColumns[a], def.m_fColumns[a] );
	// The flags are passed as their own speeds, so a flag of 1 prints as "= 1 *1" and the number
	// after the star says nothing about speed.
	for( int f = 0; f < PlayerOptions::NUM_COLUMN_FLAGS; ++f )
		PrintChangedArray( ssprintf( "ColumnFlag%d", f ).c_str(), PlayerOptions::MAX_COLUMNS, nullptr, po.m_fColumnFlags[f], po.m_fColumnFlags[f], def.m_fColumnFlags[f] );
	for( int k = 0; k < PlayerOptions::NUM_SPLINES; ++k )
		PrintChangedArray( ssprintf( "Spline%d", k ).c_str(), PlayerOptions::SPLINE_TABLE_SIZE, nullptr, po.m_fSplines[k], po.m_SpeedfSplines[k], def.m_fSplines[k] );
	// Turns and transforms are plain switches, so they are tested for being on and not compared
	// with the defaults.
	for( int i = 0; i < PlayerOptions::NUM_TURNS; ++i )
		if( po.m_bTurns[i] )
			printf( "%s = on\n", PlayerOptions::TurnName( i ) );
	for( int i = 0; i < PlayerOptions::NUM_TRANSFORMS; ++i )
		if( po.m_bTransforms[i] )
			printf( "%s = on\n", PlayerOptions::TransformName( i ) );
	if( po.m_ScoreDisplay != def.m_ScoreDisplay )
		printf( "ScoreDisplay = %d\n", po.m_ScoreDisplay );
	if( po.m_sNoteSkin != def.m_sNoteSkin )
		printf( "NoteSkin = %s\n", po.m_sNoteSkin.c_str() );
	// Printed whatever changed, so the text form can be held against the text that went in.
	printf( "GetString: %s\n", po.GetString().c_str() );
	return 0;
}
CoreToolCommand g_Mods( "mods", "mods \"TEXT\"   each changed field (name = level *speed), then the text form", Mods );

// Works as Mods does, with a SongOptions parsed from the text and an untouched one to compare
// with.
int SongOpts( const std::vector<std::string> &args )
{
	if( args.size() != 1 )
		return CoreToolUsage( "songopts \"TEXT\"" );
	SongOptions so, def;
	so.FromString( args[0] );
// The format literal is joined to its neighbours by the preprocessor, so FIELD( m_fMusicRate, "%g"
// ) at rate 1.5 prints "m_fMusicRate = 1.5". The format must fit the member's type; a bool reaches
// printf as an int, which suits "%d".
#define FIELD( n, fmt ) if( so.n != def.n ) printf( #n " = " fmt "\n", so.n );
	FIELD( m_LifeType, "%d" ) FIELD( m_DrainType, "%d" ) FIELD( m_iBatteryLives, "%d" ) FIELD( m_FailType, "%d" )
	FIELD( m_fMusicRate, "%g" ) FIELD( m_bAssistTick, "%d" ) FIELD( m_AutosyncType, "%d" ) FIELD( m_bSaveScore, "%d" )
#undef FIELD
	printf( "GetString: %s\n", so.GetString().c_str() );
	return 0;
}
CoreToolCommand g_SongOpts( "songopts", "songopts \"TEXT\"   each changed song option, then the text form", SongOpts );

int StageCmd( const std::vector<std::string> &args )
{
	const char *szUsage = "stage --songs-per-play N --index I --stages S [--event]";
	int iSongsPerPlay = 3, iIndex = 0, iStages = 1;
	bool bEvent = false;
	for( size_t i = 0; i < args.size(); ++i )
	{
		const std::string &a = args[i];
		int *pOut = a == "--songs-per-play" ? &iSongsPerPlay : a == "--index" ? &iIndex : a == "--stages" ? &iStages : nullptr;
		if( a == "--event" )
			bEvent = true;
		else if( pOut && i + 1 < args.size() )
		{
			char *pEnd;
			// strtol stops at the first character that is no digit, so "3x" leaves *pEnd at 'x'
			// and is refused. The range is checked on the long, before it is narrowed to int.
			const long l = strtol( args[++i].c_str(), &pEnd, 10 );
			if( *pEnd || l < 0 || l > 100000 )
				return CoreToolUsage( szUsage );
			*pOut = (int) l;
		}
		else
			return CoreToolUsage( szUsage );
	}
	// The general limit above lets 0 and large numbers through for all three options; the stage
	// cost has this tighter range of its own.
	if( iStages < 1 || iStages > 3 )
		return CoreToolUsage( szUsage );

	PrefsManager prefs;
	PREFSMAN = &prefs;
	prefs.m_iSongsPerPlay.Set( iSongsPerPlay );
	prefs.m_bEventMode.Set( bEvent );
	Song song;
	// A song long enough to cost the stages asked for.
	song.m_fStepsLengthSeconds = iStages == 3 ? 1e6f : iStages == 2 ? prefs.m_fLongVerSongSeconds.Get() + 1 : 1;
	{
		// The scope ends the GameState before PREFSMAN is cleared.
		GameState gs;
		gs.m_PlayMode = PLAY_MODE_REGULAR;
		gs.m_iCurrentStageIndex = iIndex;
		gs.m_pCurSong.Set( &song );
		printf( "stage: %s\n", StageToString( gs.GetCurrentStage() ).c_str() );
		printf( "stages of this song: %d\n", gs.GetNumStagesForCurrentSong() );
		printf( "stages left: %d\n", gs.GetNumStagesLeft() );
		printf( "final: %s\n", gs.IsFinalStage() ? "yes" : "no" );
		printf( "extra: %s\n", gs.IsExtraStage() ? "yes" : "no" );
		printf( "extra2: %s\n", gs.IsExtraStage2() ? "yes" : "no" );
		gs.m_pCurSong.Set( nullptr );
	}
	PREFSMAN = nullptr;
	return 0;
}
CoreToolCommand g_Stage( "stage", "stage --songs-per-play N --index I --stages S [--event]   stage, stages left, final and extra", StageCmd );
}
