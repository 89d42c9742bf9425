#ifndef ARROW_EFFECTS_TERMS_H
#define ARROW_EFFECTS_TERMS_H

// The building blocks both halves of the arrow maths share: option access,
// the column table, the clipped waves and the tangent factor rule.

#include "core/global.h"
#include "actors/Actor.h"
#include "charts/Style.h"
#include "core/RageMath.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerOptions.h"
#include "gamestate/PlayerState.h"
#include "playfield/ArrowEffects.h"
#include "themes/ScreenDimensions.h"
#include <algorithm>
#include <cmath>

namespace ArrowTerms
{
typedef PlayerOptions PO;

inline const PlayerOptions &Opts( const PlayerState *ps ) { return ps->m_CurrentPlayerOptions; }
inline float Eff( const PlayerState *ps, int i ) { return Opts( ps ).m_fEffects[i]; }
inline float App( const PlayerState *ps, int i ) { return Opts( ps ).m_fAppearances[i]; }
inline float Acc( const PlayerState *ps, int i ) { return Opts( ps ).m_fAccels[i]; }
inline float Scr( const PlayerState *ps, int i ) { return Opts( ps ).m_fScrolls[i]; }
// Columns past the table's eight read as 0.
inline float Col( const PlayerState *ps, int a, int c ) { return c >= 0 && c < PO::MAX_COLUMNS ? Opts( ps ).m_fColumns[a][c] : 0; }
inline float Flag( const PlayerState *ps, int a, int c ) { return c >= 0 && c < PO::MAX_COLUMNS ? Opts( ps ).m_fColumnFlags[a][c] : 0; }

inline PlayerNumber Pn( const PlayerState *ps )
{
	return ps->m_PlayerNumber >= 0 && ps->m_PlayerNumber < NUM_PLAYERS ? ps->m_PlayerNumber : PLAYER_1;
}
inline const Style *CurStyle() { return GAMESTATE ? GAMESTATE->GetCurrentStyle() : nullptr; }
inline int NumCols()
{
	const Style *s = CurStyle();
	return s && s->m_iColsPerPlayer > 0 ? s->m_iColsPerPlayer : 1;
}
inline float ColX( const PlayerState *ps, int c )
{
	const Style *s = CurStyle();
	if( !s || c < 0 || c >= Style::MAX_COLS_PER_PLAYER )
		return 0;
	return s->m_ColumnInfo[Pn( ps )][c].fXOffset;
}
inline float SH() { return ScreenDimensions::GetScreenHeight(); }

inline float ClipSin( const PlayerState *ps, float v )
{
	const float fClip = Eff( ps, PO::SinClip );
	return std::max( std::min( RageFastSin( v ), 1 - fClip ), fClip - 1 );
}
inline float ClipCos( const PlayerState *ps, float v )
{
	const float fClip = Eff( ps, PO::CosClip );
	return std::max( std::min( RageFastCos( v ), 1 - fClip ), fClip - 1 );
}
inline float Tan( const PlayerState *ps, float v )
{
	float t = Eff( ps, PO::GlitchyTan ) == 0 ? RageFastTan( v ) : RageFastGlitchyTan( v );
	const float fClip = Eff( ps, PO::TanClip );
	if( fClip >= 0.0001f )
		t = std::max( std::min( t, 1000 * fClip ), -1000 * fClip );
	return t;
}
// A factor the plain tangent carries and the glitchy or clipped one does not.
inline float TanFactor( const PlayerState *ps, float f )
{
	return Eff( ps, PO::GlitchyTan ) == 0 && Eff( ps, PO::TanClip ) < 0.0001f ? f : 1;
}
// Option and song values are downloaded data: saturate, NaN as 0.
inline int ToInt( double f ) { return Actor::LuaNumberToInt( f ); }

// One spline kind of one column: its 40 values and 40 positions.
inline float Spline( const PlayerState *ps, int iKind, int iType, int c, float f, float fScale )
{
	if( c < 0 || c >= PO::MAX_COLUMNS )
		return 0;
	const float *p = Opts( ps ).m_fSplines[iKind] + c * PO::SPLINE_COLUMN_SIZE;
	return EvaluateModSpline( p, p + PO::NUM_SPLINE_POINTS, f, fScale, Opts( ps ).m_fSplineTypes[iType] );
}
}

#endif
