// gametool: the read-outs beside the playfield and on the menus: percent
// text of scores, the BPM display, the difficulty meter and icon (the last
// three over a theme).

#include "CoreTool.h"
#include "ToolThemeSession.h"
#include "core/global.h"
#include "charts/DisplayBpms.h"
#include "charts/Steps.h"
#include "core/RageUtil.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "widgets/BPMDisplay.h"
#include "widgets/DifficultyIcon.h"
#include "widgets/DifficultyMeter.h"
#include "widgets/PercentageDisplay.h"
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
const char *const PERCENT_USAGE = "percent VALUE... [--size N] [--decimals D]   the percent text of each 0..1 score "
	"(the field width and decimals default to 5 and 2)";

// All arguments are parsed before anything is printed, so one bad word gives only the error and no
// partial list. The two options may stand anywhere and apply to every value.
int Percent( const std::vector<std::string> &args )
{
	int iSize = 5, iDecimals = 2;
	std::vector<double> values;
	for( size_t i = 0; i < args.size(); ++i )
	{
		// An option that is the last word has no value. It then falls through to the number test
		// and is reported as not a number.
		const bool bHasValue = i + 1 < args.size();
		if( args[i] == "--size" && bHasValue )
			iSize = atoi( args[++i].c_str() );
		else if( args[i] == "--decimals" && bHasValue )
			iDecimals = atoi( args[++i].c_str() );
		else
		{
			char *pEnd = nullptr;
			const double f = strtod( args[i].c_str(), &pEnd );
			// Three cases are refused: no number at the start (also the empty string), text left
			// over as in "0.5x", and infinity or NaN, which strtod itself accepts.
			if( pEnd == args[i].c_str() || *pEnd != '\0' || !std::isfinite( f ) )
			{
				fprintf( stderr, "not a finite number: \"%s\"\n", args[i].c_str() );
				return 1;
			}
			values.push_back( f );
		}
	}
	if( values.empty() )
	{
		fprintf( stderr, "usage: %s\n", PERCENT_USAGE );
		return 1;
	}
	for( double f: values )
		printf( "%g \"%s\"\n", f, FormatPercentScore( f, iSize, iDecimals ).c_str() );
	return 0;
}

CoreToolCommand g_Percent( "percent", PERCENT_USAGE, Percent );

// The whole string must be a number. Unlike Percent's test this lets "inf" and "nan" through, so
// callers check the range themselves. f is written even when the result is false.
bool ParseNumber( const std::string &s, double &f )
{
	char *pEnd = nullptr;
	f = strtod( s.c_str(), &pEnd );
	return pEnd != s.c_str() && *pEnd == '\0';
}

const char *const BPM_USAGE = "bpm [--root DIR] [--args ARGS] [--theme T] [--cycle] [--rate R] [--dt S] [--steps K] BPM...   "
	"the BPM display's text and tint at the start and after each of K updates of S seconds (1 and 1 s by default)";

// The arguments are checked first, then the theme session is started, and only then is the display
// built and fed the BPM list. Every line printed shows the display after its pending tweens have
// been finished.
int Bpm( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	// The session takes its own options out of args, so the loop below sees only this command's
	// words.
	ToolThemeSession session( args );
	bool bCycle = false;
	double fRate = 1, fDelta = 1, fSteps = 1;
	DisplayBpms bpms;
	for( size_t i = 0; i < args.size(); ++i )
	{
		double f;
		const std::string &a = args[i];
		// Picks the variable that a numeric option fills, or null for other words. Only a double
		// dash marks an option, so "-1" is still read as a BPM.
		double *pOut = a == "--rate" ? &fRate : a == "--dt" ? &fDelta : a == "--steps" ? &fSteps : nullptr;
		if( a == "--cycle" )
			bCycle = true;
		else if( pOut && i + 1 < args.size() && ParseNumber( args[i + 1], *pOut ) )
			++i;
		else if( a.compare( 0, 2, "--" ) != 0 && ParseNumber( a, f ) )
			bpms.Add( (float) f );
		else
			return CoreToolUsage( BPM_USAGE );
	}
	// The ranges are written as negated conditions so that NaN is refused too: every comparison
	// with NaN is false, and the negation turns that into a usage error. The upper limit on the
	// steps keeps the later cast to int in range.
	if( bpms.vfBpms.empty() || !( fRate > 0 && fRate <= 100 ) || !( fDelta >= 0 && fDelta <= 1e6 ) || !( fSteps >= 0 && fSteps <= 100000 ) )
		return CoreToolUsage( BPM_USAGE );
	// The metric override is handed to Start so that it is in place before the BPMDisplay loads.
	// With --cycle it reads "BPMDisplay::Cycle=1".
	if( !session.Start( { ssprintf( "BPMDisplay::Cycle=%d", bCycle ) } ) )
		return 1;
	GAMESTATE->m_SongOptions.m_fMusicRate = (float) fRate;
	BPMDisplay bpm;
	bpm.SetName( "BPMDisplay" );
	bpm.Load();
	bpm.ShowBpmList( bpms );
	// Round 0 shows the state before any update, so --steps 3 prints four lines, 0 to 3. A
	// fraction is cut off: 2.7 gives two updates.
	for( int i = 0; i <= (int) fSteps; ++i )
	{
		if( i > 0 )
			bpm.Update( (float) fDelta );
		// GetText returns a const reference, but finishing the tweens changes the text, hence the
		// cast. Without that step the tint could be a colour from the middle of a tween instead of
		// its target.
		BitmapText &text = const_cast<BitmapText &>( bpm.GetText() );
		text.FinishTweening();
		const RageColor c = text.GetCurrentState().diffuse[0];
		printf( "%d: \"%s\" tint %g,%g,%g,%g\n", i, text.GetText().c_str(), c.r, c.g, c.b, c.a );
	}
	return 0;
}
CoreToolCommand g_Bpm( "bpm", BPM_USAGE, Bpm );

const char *const METER_USAGE = "meter [--root DIR] [--args ARGS] [--theme T] GROUP METER DIFFICULTY [--description T]   "
	"the difficulty meter of a chart (DIFFICULTY Beginner..Edit) or course (Regular, Difficult, ...): feet, text and command";

// Everything about the arguments is settled before the theme session starts, so a mistyped word
// costs no theme load.
int Meter( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	ToolThemeSession session( args );
	CStdString sDescription;
	std::vector<std::string> aPositional;
	// Unknown options are collected as positional words too; the count of exactly three then turns
	// them into a usage error.
	for( size_t i = 0; i < args.size(); ++i )
	{
		if( args[i] == "--description" && i + 1 < args.size() )
			sDescription = args[++i];
		else
			aPositional.push_back( args[i] );
	}
	double fMeter;
	// The bound makes the later cast to int valid, and the negated form also refuses NaN. 7.9
	// passes here and becomes 7.
	if( aPositional.size() != 3 || !ParseNumber( aPositional[1], fMeter ) || !( fabs( fMeter ) <= INT_MAX ) )
		return CoreToolUsage( METER_USAGE );
	// The same word is tried as a chart and as a course difficulty. When both know it, the chart
	// reading wins below.
	const Difficulty dc = StringToDifficulty( aPositional[2] );
	const CourseDifficulty cd = StringToCourseDifficulty( aPositional[2] );
	if( dc == DIFFICULTY_INVALID && cd == COURSE_DIFFICULTY_INVALID )
	{
		fprintf( stderr, "gametool: not a difficulty: \"%s\"\n", aPositional[2].c_str() );
		return 2;
	}
	if( !session.Start() )
		return 1;
	DifficultyMeter meter;
	meter.Load( aPositional[0] );
	// The command is printed here and again after the meter is set, so that the change made by the
	// difficulty can be seen.
	printf( "loaded: command \"%s\"\n", meter.GetCurrentCommand().c_str() );
	Steps steps;
	// A chart is shown through a Steps object that carries meter, difficulty and description. A
	// course goes in as plain values, so --description has no effect on it.
	if( dc != DIFFICULTY_INVALID )
	{
		steps.SetMeter( (int) fMeter );
		steps.SetDifficulty( dc );
		steps.SetDescription( sDescription );
		meter.SetFromSteps( &steps );
	}
	else
		meter.SetFromMeterAndCourseDifficulty( (int) fMeter, cd );
	printf( "feet \"%s\"%s\n", meter.GetFeet().GetText().c_str(), meter.GetFeet().GetEffect() == glow_shift ? " glowing" : "" );
	printf( "meter \"%s\"\n", meter.GetMeter().GetText().c_str() );
	printf( "description \"%s\" %s\n", meter.GetEditDescription().GetText().c_str(),
		meter.GetEditDescription().GetVisible() ? "shown" : "hidden" );
	printf( "command \"%s\"\n", meter.GetCurrentCommand().c_str() );
	return 0;
}
CoreToolCommand g_Meter( "meter", METER_USAGE, Meter );

const char *const ICON_USAGE = "icon [--root DIR] [--args ARGS] [--theme T] FILE P1|P2 DIFFICULTY   the frame of a difficulty icon graphic";

int Icon( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	ToolThemeSession session( args );
	// Exactly three words may remain once the session has taken its options, so an unknown option
	// fails here as well.
	if( args.size() != 3 || ( args[1] != "P1" && args[1] != "P2" ) )
		return CoreToolUsage( ICON_USAGE );
	const Difficulty dc = StringToDifficulty( args[2] );
	if( dc == DIFFICULTY_INVALID )
	{
		fprintf( stderr, "gametool: not a difficulty: \"%s\"\n", args[2].c_str() );
		return 2;
	}
	if( !session.Start() )
		return 1;
	// The graphic is a host file: the host's folders behind the engine's.
	FILEMAN->Mount( "dirro", "/", "/", true );
	DifficultyIcon icon;
	// The path is made absolute because it is looked up from "/", where the host's folders were
	// just mounted; a path relative to the shell's folder would not be found there.
	icon.Load( HostAbsolutePath( args[0] ) );
	icon.ShowDifficulty( args[1] == "P1" ? PLAYER_1 : PLAYER_2, dc );
	// Either condition means that nothing would be drawn, so no frame number is printed, only the
	// number of states.
	if( icon.IsBlank() || icon.EarlyAbortDraw() )
		printf( "states %d: blank\n", icon.GetNumStates() );
	else
		printf( "states %d: frame %d\n", icon.GetNumStates(), icon.GetState() );
	return 0;
}
CoreToolCommand g_Icon( "icon", ICON_USAGE, Icon );
}
