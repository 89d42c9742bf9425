// widgettool: the generic item wheel step by step, and the scroll bar's thumb.

#include "CoreTool.h"
#include "WidgetToolServices.h"
#include "core/global.h"
#include "widgets/ScrollBar.h"
#include "widgets/WheelBase.h"
#include "widgets/WheelItemBaseData.h"
#include <cstdio>
#include <cstdlib>

namespace
{
// Shows where the scroll bar's thumb lies for a given range, and how the generic wheel changes as
// a script moves, locks, tweens and updates it. The wheel command prints the state, the record
// behind each row, the row positions and the thumb after loading and after every step. Time passes
// only in update steps, which move the tool's clock and the wheel together, so the other steps
// show their immediate effect.
const char *const SCROLLBAR_USAGE = "scrollbar --height H --range S,E   the thumb pieces (top and bottom) of a bar H high showing S..E";
const char *const WHEEL_USAGE = "wheel [--theme DIR] --group G --items N [--script \"move +1; update 0.3; move 0; change -1; lock; "
	"push +1; tweenon; tweenoff; select; ...\"]   the wheel's state, rows and scroll bar after each step";

const char *StateName( WheelState s )
{
	// The names are found by position and must stay in the order of the WheelState values.
	static const char *const NAMES[] = { "SELECTING", "SELECTING_MUSIC", "FLYING_OFF_BEFORE_NEXT_SORT", "FLYING_ON_AFTER_NEXT_SORT",
		"TWEENING_ON_SCREEN", "TWEENING_OFF_SCREEN", "WAITING_OFF_SCREEN", "ROULETTE_SPINNING", "ROULETTE_SLOWING_DOWN",
		"RANDOM_SPINNING", "LOCKED" };
	// The unsigned cast turns a negative state into a very large number, so one comparison guards
	// both ends.
	return (unsigned) s < sizeof( NAMES ) / sizeof( NAMES[0] ) ? NAMES[s] : "?";
}

// The position is the sprite's middle, so half the scaled height is taken off. A sprite 32 high,
// scaled by 2 and centred at 10, reaches from -22 to 42.
float Top( const Sprite &s ) { const Actor::TweenState &d = const_cast<Sprite &>( s ).DestTweenState(); return d.pos.y - s.GetUnzoomedHeight() * d.scale.y / 2; }
float Bottom( const Sprite &s ) { const Actor::TweenState &d = const_cast<Sprite &>( s ).DestTweenState(); return d.pos.y + s.GetUnzoomedHeight() * d.scale.y / 2; }

void PrintThumb( const ScrollBar &bar )
{
	for( int i = 0; i < 2; ++i )
	{
		const Sprite &s = bar.GetThumbPart( i );
		if( !s.GetVisible() )
			printf( "  thumb %d: hidden\n", i + 1 );
		else
			printf( "  thumb %d: %g to %g\n", i + 1, Top( s ), Bottom( s ) );
	}
}

int ScrollBarCmd( const std::vector<std::string> &args )
{
	// Starts at -1 so that a missing --height is refused, while a height of 0 is allowed.
	int iHeight = -1;
	float fStart = 0, fEnd = 0;
	bool bRange = false;
	for( size_t i = 0; i + 1 < args.size(); i += 2 )
	{
		if( args[i] == "--height" )
			iHeight = atoi( args[i + 1].c_str() );
		else if( args[i] == "--range" )
			bRange = sscanf( args[i + 1].c_str(), "%f,%f", &fStart, &fEnd ) == 2;
		else
			return CoreToolUsage( SCROLLBAR_USAGE );
	}
	if( iHeight < 0 || !bRange || args.size() % 2 != 0 )
		return CoreToolUsage( SCROLLBAR_USAGE );
	WidgetToolServices services( "", "" );
	ScrollBar bar;
	bar.SetBarHeight( iHeight );
	bar.SetPercentage( fStart, fEnd );
	printf( "bar %d, content %d, range %g..%g\n", iHeight, bar.GetContentHeight(), fStart, fEnd );
	PrintThumb( bar );
	return 0;
}

void PrintWheel( WheelBase &w )
{
	printf( "  state %s, selection %d, offset %g, velocity %g\n", StateName( w.GetState() ), w.GetCurrentIndex(),
		w.GetPositionOffset(), w.GetLockedWheelVelocity() );
	printf( "  rows:" );
	const int n = w.GetNumRows();
	for( int i = 0; i < n; ++i )
	{
		// Finds the row's record by comparing data pointers, going on until GetItem returns null.
		// A row whose data matches no record prints -1.
		int iRecord = -1;
		for( int j = 0; w.GetItem( j ) != nullptr; ++j )
			if( w.GetItem( j ) == w.GetRow( i )->GetData() )
				iRecord = j;
		printf( " %d", iRecord );
	}
	printf( "\n" );
	for( int i = 0; i < n; ++i )
	{
		// Rows count from the top but positions count from the middle row. With 13 rows, row 0 is
		// at -6 and row 6 at 0, each shifted by the wheel's current offset.
		const WheelBase::ItemPosition p = w.GetItemPosition( ( i - n / 2 ) + w.GetPositionOffset() );
		printf( "  row %d: x %g, y %g, z %g, rotation x %g\n", i, p.x, p.y, p.z, p.fRotationX );
	}
	PrintThumb( w.GetScrollBar() );
}

int WheelCmd( const std::vector<std::string> &args )
{
	std::string sTheme, sGroup, sScript;
	int iItems = -1;
	for( size_t i = 0; i + 1 < args.size(); i += 2 )
	{
		if( args[i] == "--theme" )
			sTheme = args[i + 1];
		else if( args[i] == "--group" )
			sGroup = args[i + 1];
		else if( args[i] == "--items" )
			iItems = atoi( args[i + 1].c_str() );
		else if( args[i] == "--script" )
			sScript = args[i + 1];
		else
			return CoreToolUsage( WHEEL_USAGE );
	}
	if( sGroup.empty() || iItems < 0 || args.size() % 2 != 0 )
		return CoreToolUsage( WHEEL_USAGE );

	WidgetToolServices services( sTheme, "" );
	if( !services.m_sError.empty() )
		return services.Fail();
	WheelBase w;
	w.Load( sGroup );
	// The titles count from 1 and the printed records from 0, so record 0 is "Item 1".
	for( int i = 0; i < iItems; ++i )
	{
		w.AddItem( new WheelItemBaseData( TYPE_GENERIC, ssprintf( "Item %d", i + 1 ), RageColor( 1, 1, 1, 1 ) ) ); // the wheel owns it
	}
	printf( "load\n" );
	PrintWheel( w );
	for( const std::vector<std::string> &step: SplitScript( sScript ) )
	{
		const std::string &sVerb = step[0];
		// atoi accepts a leading sign, so "+1" and "-1" work as written. A step without a number
		// passes 0, which for move is the same as "move 0".
		const int iArg = step.size() > 1 ? atoi( step[1].c_str() ) : 0;
		if( sVerb == "move" )
			w.Move( iArg );
		else if( sVerb == "change" )
			w.ChangeMusic( iArg );
		else if( sVerb == "push" )
			w.ChangeMusicUnlessLocked( iArg );
		else if( sVerb == "lock" )
			{
			GAMESTATE->m_iCurrentStageIndex = PREFSMAN->m_iSongsPerPlay.Get() + 1; // the second extra stage locks the wheel
			w.TweenOnScreen( false );
		}
		else if( sVerb == "tweenon" )
			w.TweenOnScreen( false );
		else if( sVerb == "tweenoff" )
			w.TweenOffScreen( false );
		else if( sVerb == "select" )
			printf( "select: %s\n", w.Select() ? "true" : "false" );
		else if( sVerb == "update" && step.size() > 1 )
		{
			// Whole frames of 1/60 s, the rest as one more.
			float fLeft = (float) atof( step[1].c_str() );
			// The small limit keeps a rounding remainder from becoming a frame of its own. An
			// update of 0.04 runs two frames of 1/60 s and one of about 0.0067 s.
			while( fLeft > 1e-6f )
			{
				const float f = std::min( fLeft, 1 / 60.0f );
				// The clock goes forward before the update and by the same amount, so both
				// measures of time agree within the frame.
				WidgetToolServices::Clock() += f;
				w.Update( f );
				fLeft -= f;
			}
		}
		else
		{
			// An update without a time also ends here. The run stops at once, with the earlier
			// steps already printed.
			fprintf( stderr, "widgettool wheel: unknown step \"%s\"\n", sVerb.c_str() );
			return 2;
		}
		std::string sLine;
		for( const std::string &s: step )
			sLine += ( sLine.empty() ? "" : " " ) + s;
		printf( "%s\n", sLine.c_str() );
		// Taking the sounds also empties the record, so each step lists only those made since the
		// last one was printed.
		for( const std::string &s: services.TakeSounds() )
			printf( "  sound: %s\n", s.c_str() );
		PrintWheel( w );
	}
	return 0;
}

// Global objects, constructed before main runs, that tie each command name to its usage text and
// function.
CoreToolCommand g_ScrollBar( "scrollbar", SCROLLBAR_USAGE, ScrollBarCmd );
CoreToolCommand g_Wheel( "wheel", WHEEL_USAGE, WheelCmd );
}
