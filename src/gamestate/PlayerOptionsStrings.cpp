// The text form of PlayerOptions: applying modifier strings and describing a
// record. The vocabulary is one table of words, built once; numbers inside
// words are read with checked conversions, so a number that does not fit or
// is not finite is out of range and sets nothing.

#include "core/global.h"
#include "gamestate/PlayerOptions.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "themes/ThemeManager.h"
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <unordered_map>

namespace
{
typedef PlayerOptions PO;

// A number read where scanf would read one: bRead when digits were found,
// bOk when it also fits (no overflow, finite).
bool ReadInt( const char *&p, int &iOut, bool &bOk )
{
	// strtol would skip leading blanks, so the first character after an optional sign is checked
	// here to be a digit. On false p is left where it was, so the caller can treat the word as not
	// matching. A number too large for an int still returns true, with bOk false, iOut 0 and p
	// moved past the digits.
	const char *q = p;
	if( *q == '+' || *q == '-' )
		++q;
	if( *q < '0' || *q > '9' )
		return false;
	// strtol reports overflow only through errno and does not clear it on success, so it must be
	// zeroed before the call. Where long is wider than int, the range test also catches values
	// that strtol itself accepts.
	errno = 0;
	char *pEnd;
	const long l = strtol( p, &pEnd, 10 );
	bOk = errno != ERANGE && l >= INT_MIN && l <= INT_MAX;
	iOut = bOk ? (int) l : 0;
	p = pEnd;
	return true;
}
bool ReadFloat( const char *&p, float &fOut, bool &bOk )
{
	// strtod also takes exponents and the words "inf" and "nan". Those count as read, but the
	// isfinite test leaves bOk false. The 3.4e38 limit sits just under the largest float, so the
	// cast below cannot overflow.
	errno = 0;
	char *pEnd;
	const double d = strtod( p, &pEnd );
	if( pEnd == p )
		return false;
	bOk = errno != ERANGE && std::isfinite( d ) && std::fabs( d ) <= 3.4e38;
	fOut = bOk ? (float) d : 0;
	p = pEnd;
	return true;
}

// OUT_OF_RANGE means the form was recognised but a number in it cannot be used. Callers treat the
// word as taken and store nothing, so it does not fall through to a later form.
enum ScanResult { NO_MATCH, MATCH, OUT_OF_RANGE };
// Matches sWord against a pattern of literals, %d and %f the way scanf
// would: matched when every number was read; text after the last number is
// not checked unless bWhole.
ScanResult Scan( const CStdString &sWord, const CStdString &sFormat, int *piOut, float *pfOut, bool bWhole = false )
{
	// piOut and pfOut advance separately, one slot for each %d or %f, so either may be null when
	// the format lacks that kind. On NO_MATCH some slots may already have been written while
	// others are untouched: callers must test the result before using them.
	const char *s = sWord.c_str(), *f = sFormat.c_str();
	int iWanted = 0, iRead = 0;
	for( const char *c = f; *c; ++c )
		if( c[0] == '%' && (c[1] == 'd' || c[1] == 'f') )
			++iWanted;
	bool bAllOk = true;
	while( *f )
	{
		if( f[0] == '%' && (f[1] == 'd' || f[1] == 'f') )
		{
			bool bOk = true;
			const bool bGot = f[1] == 'd' ? ReadInt( s, *piOut++, bOk ) : ReadFloat( s, *pfOut++, bOk );
			if( !bGot )
				break;
			// An unusable number does not stop the scan, because the rest of the pattern still
			// decides between OUT_OF_RANGE and NO_MATCH.
			bAllOk &= bOk;
			++iRead;
			f += 2;
			continue;
		}
		if( *s != *f )
			break;
		++s;
		++f;
	}
	// Without bWhole a literal after the last number is not compared either: "spline2yreset" would
	// match "spline%dxreset" as soon as the 2 was read. Patterns that end in literal text
	// therefore need bWhole.
	if( iRead != iWanted || (bWhole && (*f || *s)) )
		return NO_MATCH;
	return bAllOk ? MATCH : OUT_OF_RANGE;
}

// Column numbers come straight from the text and may be negative or huge, so they must pass this
// test (0 to 7) before they index an array.
bool ValidColumn( int c ) { return c >= 0 && c < PO::MAX_COLUMNS; }
// Points run from 0 to 39. A larger index would land in the position half of the same column, or
// in the next column.
bool ValidPoint( int i ) { return i >= 0 && i < PO::NUM_SPLINE_POINTS; }

// What one item carries besides its modifier word.
struct Item
{
	// A bare word means 100% at speed 1, so "drunk" and "100% *1 drunk" give the same item.
	float fLevel = 1, fSpeed = 1;
	// The cut is strictly above one half: "50% mirror" switches mirror off and "51% mirror"
	// switches it on.
	bool On() const { return fLevel > 0.5f; }
};

// A word's action gets the record as an argument, so one shared table serves any number of
// records.
typedef std::function<void( PO &po, const Item &it )> WordFn;

// FromOneModString looks in early, then asks for a note skin, then looks in late. A word in early
// therefore wins over a skin of the same name, while a skin wins over a word in late.
struct WordTable
{
	// Words tested before note-skin names, and those after.
	std::unordered_map<std::string, WordFn> early, late;
	WordTable();
	void Level( std::unordered_map<std::string, WordFn> &m, const std::string &sWord, float PO::*pLevels, float PO::*pSpeeds );
};

// Level/speed pointers: a group's arrays are reached by member, index
// applied on use, so the table holds no pointers into any one record.
template<size_t N>
WordFn SetLevel( float (PO::*pLevels)[N], float (PO::*pSpeeds)[N], int i, float fSign = 1 )
{
	// The lambda captures the member pointers, index and sign by value, so it stays valid after
	// the loop or helper that created it has ended.
	return [=]( PO &po, const Item &it ) { (po.*pLevels)[i] = fSign * it.fLevel; (po.*pSpeeds)[i] = it.fSpeed; };
}
WordFn SetScalar( float PO::*pLevel, float PO::*pSpeed )
{
	return [=]( PO &po, const Item &it ) { po.*pLevel = it.fLevel; po.*pSpeed = it.fSpeed; };
}
WordFn AllColumns( int iArray, float fSign = 1 )
{
	// The sign applies to the level and not to the speed, because a negative speed has a meaning
	// of its own.
	return [=]( PO &po, const Item &it )
	{
		for( int c = 0; c < PO::MAX_COLUMNS; ++c )
		{
			po.m_fColumns[iArray][c] = fSign * it.fLevel;
			po.m_SpeedfColumns[iArray][c] = it.fSpeed;
		}
	};
}
WordFn AllColumnFlags( int iFlag )
{
	// Column flags have no speed array, so a "*2" in the item has no effect on them.
	return [=]( PO &po, const Item &it )
	{
		for( int c = 0; c < PO::MAX_COLUMNS; ++c )
			po.m_fColumnFlags[iFlag][c] = it.fLevel;
	};
}
void SetView( PO &po, const Item &it, float fSkew, float fTilt )
{
	// Zero tilt and zero skew are also what a record without a chosen view can hold. This flag
	// lets GetMods tell the two apart and write "Overhead" only when a view word was applied.
	po.m_bViewSet = true;
	po.m_fViewSkew = fSkew;
	po.m_SpeedfViewSkew = it.fSpeed;
	po.m_fViewTilt = fTilt;
	po.m_SpeedfViewTilt = it.fSpeed;
}

WordTable::WordTable()
{
	// Keys must be lower case, because FromOneModString lowers the whole item before looking a
	// word up. Assigning to an existing key replaces its action, so the order of the assignments
	// below matters wherever a key repeats.
	auto &m = early;
	for( int i = 0; i < PO::NUM_ACCELS; ++i )
		m[CStdString( PO::AccelName( i ) ).ToLower()] = SetLevel( &PO::m_fAccels, &PO::m_SpeedfAccels, i );
	for( int i = 0; i < PO::NUM_EFFECTS; ++i )
		m[CStdString( PO::EffectName( i ) ).ToLower()] = SetLevel( &PO::m_fEffects, &PO::m_SpeedfEffects, i );
	// The loop stops before the path fade and diffuse slots. Those are set by the bar forms in
	// LateForms, which take three colours at once.
	for( int i = 0; i < PO::ArrowPathFadeTopRed; ++i )
		if( i != PO::Spare45 )
			m[CStdString( PO::AppearanceName( i ) ).ToLower()] = SetLevel( &PO::m_fAppearances, &PO::m_SpeedfAppearances, i );
	for( int i = 0; i < PO::NUM_SCROLLS; ++i )
		m[CStdString( PO::ScrollName( i ) ).ToLower()] = SetLevel( &PO::m_fScrolls, &PO::m_SpeedfScrolls, i );

	// Period fields also answer to "size".
	for( int i = 0; i < PO::NUM_ACCELS; ++i )
	{
		// Cuts the six letters of "period" and adds "size": "waveperiod" also becomes "wavesize".
		CStdString s = CStdString( PO::AccelName( i ) ).ToLower();
		if( s.Right( 6 ) == "period" )
			m[s.Left( s.size() - 6 ) + "size"] = SetLevel( &PO::m_fAccels, &PO::m_SpeedfAccels, i );
	}
	// The effects are listed by hand because other period fields, such as SquarePeriod and
	// TornadoPeriod, get no "size" word. Each name put here must end in "Period", since six
	// letters are cut without a test.
	for( PO::Effect e: { PO::DrunkPeriod, PO::TanDrunkPeriod, PO::DrunkZPeriod, PO::TanDrunkZPeriod, PO::DrunkYPeriod,
		PO::TanDrunkYPeriod, PO::ZigzagPeriod, PO::ZigzagZPeriod, PO::SawtoothPeriod, PO::SawtoothZPeriod,
		PO::BumpyPeriod, PO::TanBumpyPeriod, PO::BumpyXPeriod, PO::TanBumpyXPeriod, PO::BumpyYPeriod,
		PO::TanBumpyYPeriod, PO::BeatPeriod, PO::BeatYPeriod, PO::BeatZPeriod } )
	{
		CStdString s = CStdString( PO::EffectName( e ) ).ToLower();
		m[s.Left( s.size() - 6 ) + "size"] = SetLevel( &PO::m_fEffects, &PO::m_SpeedfEffects, e );
	}

	auto Effect = [&]( const char *sz, int i, float fSign = 1 ) { m[sz] = SetLevel( &PO::m_fEffects, &PO::m_SpeedfEffects, i, fSign ); };
	auto Appear = [&]( const char *sz, int i ) { m[sz] = SetLevel( &PO::m_fAppearances, &PO::m_SpeedfAppearances, i ); };
	m["land"] = SetLevel( &PO::m_fAccels, &PO::m_SpeedfAccels, PO::Brake );
	Effect( "holdtype", PO::SpiralHolds );
	Effect( "longboy", PO::LongHolds );
	Effect( "longboys", PO::LongHolds );
	Effect( "attenuatex", PO::Attenuate );
	Effect( "attenuatexoffset", PO::AttenuateOffset );
	Effect( "asymptotesize", PO::AsymptoteScale );
	Effect( "ztest", PO::ZBuffer );
	// The inverse of straight holds: holds bent the other way.
	Effect( "curvedholds", PO::StraightHolds, -1 );
	Effect( "cosec", PO::GlitchyTan );
	Effect( "skewtype", PO::NoteSkewType );
	Effect( "manualnoteflash", PO::CustomNoteFlash );
	// One word drives two slots, so "50% pulse" sets both PulseInner and PulseOuter to 0.5 with
	// the same speed.
	m["pulse"] = []( PO &po, const Item &it ) { SetLevel( &PO::m_fEffects, &PO::m_SpeedfEffects, PO::PulseInner )( po, it ); SetLevel( &PO::m_fEffects, &PO::m_SpeedfEffects, PO::PulseOuter )( po, it ); };
	m["tanpulse"] = []( PO &po, const Item &it ) { SetLevel( &PO::m_fEffects, &PO::m_SpeedfEffects, PO::TanPulseInner )( po, it ); SetLevel( &PO::m_fEffects, &PO::m_SpeedfEffects, PO::TanPulseOuter )( po, it ); };
	Appear( "hidemines", PO::MineStealth );
	Appear( "hideholds", PO::HoldStealth );
	Appear( "drawsizefront", PO::DrawSize );
	Appear( "drawdistance", PO::DrawSize );
	Appear( "drawdistancefront", PO::DrawSize );
	Appear( "drawdistanceback", PO::DrawSizeBack );
	Appear( "grain", PO::Granulate );
	const char *const szColours[] = { "r", "g", "b" };
	for( int c = 0; c < 3; ++c )
	{
		// Relies on the three colours being consecutive groups of six in PO_APPEARANCES, in the
		// same inner order. For "g", c is 1, so "suddeng" is HiddenRed + 6 + 2, which is
		// SuddenGreen. Inserting a slot inside a group would shift these words.
		const int iBase = PO::HiddenRed + 6 * c;
		const std::string s = szColours[c];
		Appear( ("hidden" + s).c_str(), iBase + 0 );
		Appear( ("hidden" + s + "o").c_str(), iBase + 1 );
		Appear( ("sudden" + s).c_str(), iBase + 2 );
		Appear( ("sudden" + s + "o").c_str(), iBase + 3 );
		Appear( ("stealth" + s).c_str(), iBase + 4 );
		Appear( ("blink" + s).c_str(), iBase + 5 );
	}
	Appear( "arrowpathsize", PO::ArrowPathGirth );
	Appear( "arrowpathwidth", PO::ArrowPathGirth );
	Appear( "arrowpathgrain", PO::ArrowPathGranulate );
	Appear( "arrowpathdrawdistance", PO::ArrowPathDrawSize );
	Appear( "arrowpathdrawsizefront", PO::ArrowPathDrawSize );
	Appear( "arrowpathdrawdistancefront", PO::ArrowPathDrawSize );
	Appear( "arrowpathdrawdistanceback", PO::ArrowPathDrawSizeBack );
	m["ultraman"] = SetLevel( &PO::m_fScrolls, &PO::m_SpeedfScrolls, PO::Alternate );
	m["converge"] = SetLevel( &PO::m_fScrolls, &PO::m_SpeedfScrolls, PO::Centered );

	m["dark"] = SetScalar( &PO::m_fDark, &PO::m_SpeedfDark );
	m["blind"] = SetScalar( &PO::m_fBlind, &PO::m_SpeedfBlind );
	m["disablemines"] = SetScalar( &PO::m_fDisableMines, &PO::m_SpeedfDisableMines );
	m["cover"] = SetScalar( &PO::m_fCover, &PO::m_SpeedfCover );
	// The right-hand action is stored under both keys. This is sound even if the second insertion
	// rehashes the table, because references to unordered_map elements survive a rehash.
	m["noholdjudge"] = m["halgun"] = SetScalar( &PO::m_fNoHoldJudge, &PO::m_SpeedfNoHoldJudge );
	m["randomspeed"] = SetScalar( &PO::m_fRandomSpeed, &PO::m_SpeedfRandomSpeed );
	m["passmark"] = SetScalar( &PO::m_fPassmark, &PO::m_SpeedfPassmark );
	m["judgescale"] = m["timing"] = SetScalar( &PO::m_fJudgeScale, &PO::m_SpeedfJudgeScale );
	for( const char *sz: { "timer", "modtimer", "globalmodtimer" } )
		m[sz] = SetScalar( &PO::m_fGlobalModTimer, &PO::m_SpeedfGlobalModTimer );
	for( const char *sz: { "timermult", "modtimermult", "globalmodtimermult" } )
		m[sz] = SetScalar( &PO::m_fGlobalModTimerMult, &PO::m_SpeedfGlobalModTimerMult );
	// "globalmodtimeoffset" is the name the text form writes.
	for( const char *sz: { "timeroffset", "modtimeroffset", "globalmodtimeroffset", "globalmodtimeoffset" } )
		m[sz] = SetScalar( &PO::m_fGlobalModTimeOffset, &PO::m_SpeedfGlobalModTimeOffset );

	// These words must stay in the order of PO_FIELDS, since the position in this array is used as
	// the enum value.
	const char *const szFields[] = { "x", "y", "z", "rotationx", "rotationy", "rotationz", "skewx", "hide" };
	for( int i = 0; i < PO::NUM_FIELD_TRANSFORMS; ++i )
		m[szFields[i]] = SetLevel( &PO::m_fFieldTransforms, &PO::m_SpeedfFieldTransforms, i );
	m["zoomx"] = SetLevel( &PO::m_fFieldZooms, &PO::m_SpeedfFieldZooms, PO::FieldZoomX );
	m["zoomy"] = SetLevel( &PO::m_fFieldZooms, &PO::m_SpeedfFieldZooms, PO::FieldZoomY );
	m["zoomz"] = SetLevel( &PO::m_fFieldZooms, &PO::m_SpeedfFieldZooms, PO::FieldZoomZ );
	// The plain word sets X and Y and leaves Z alone; "zoomz" sets that one.
	m["zoom"] = []( PO &po, const Item &it ) { for( int i: { (int) PO::FieldZoomX, (int) PO::FieldZoomY } ) { po.m_fFieldZooms[i] = it.fLevel; po.m_SpeedfFieldZooms[i] = it.fSpeed; } };
	// Paired by enum name rather than by position, because the spline types put Stealth before
	// Size while the spline tables have them the other way round.
	const std::pair<const char *, int> aSplineTypes[] = { { "splinextype", PO::SplineTypeX }, { "splineytype", PO::SplineTypeY },
		{ "splineztype", PO::SplineTypeZ }, { "splinerotxtype", PO::SplineTypeRotX }, { "splinerotytype", PO::SplineTypeRotY },
		{ "splinerotztype", PO::SplineTypeRotZ }, { "splinestealthtype", PO::SplineTypeStealth }, { "splineskewtype", PO::SplineTypeSkew },
		{ "splinesizetype", PO::SplineTypeSize }, { "splinezoomtype", PO::SplineTypeSize }, { "splinetinytype", PO::SplineTypeSize } };
	for( const auto &st: aSplineTypes )
		m[st.first] = SetLevel( &PO::m_fSplineTypes, &PO::m_SpeedfSplineTypes, st.second );

	// Table X.
	for( int i = 1; i < PO::NUM_TURNS; ++i )
		m[CStdString( PO::TurnName( i ) ).ToLower()] = [i]( PO &po, const Item &it ) { po.m_bTurns[i] = it.On(); };
	// "no turn" clears every turn flag at once. A plain "turn" passes the On test and changes
	// nothing.
	m["turn"] = []( PO &po, const Item &it )
	{
		if( !it.On() )
			for( bool &b: po.m_bTurns )
				b = false;
	};
	for( int i = 0; i < PO::NUM_TRANSFORMS; ++i )
		m[CStdString( PO::TransformName( i ) ).ToLower()] = [i]( PO &po, const Item &it ) { po.m_bTransforms[i] = it.On(); };
	// Copies the action stored by the loop above, so it must come after it. Before the loop,
	// m["noholds"] would create an empty function, and calling a copy of that throws.
	m["nofreeze"] = m["noholds"];
	m["overhead"] = []( PO &po, const Item &it ) { SetView( po, it, 0, 0 ); };
	// A view word is a pair of skew and tilt: "50% incoming" gives skew 0.5 and tilt -0.5, and
	// "50% space" gives 0.5 for both. GetMods recovers the word from these signs, so the two
	// places must change together.
	m["incoming"] = []( PO &po, const Item &it ) { SetView( po, it, it.fLevel, -it.fLevel ); };
	m["space"] = []( PO &po, const Item &it ) { SetView( po, it, it.fLevel, it.fLevel ); };
	m["hallway"] = []( PO &po, const Item &it ) { SetView( po, it, 0, -it.fLevel ); };
	m["distant"] = []( PO &po, const Item &it ) { SetView( po, it, 0, it.fLevel ); };
	m["addscore"] = []( PO &po, const Item & ) { po.m_ScoreDisplay = PO::SCORING_ADD; };
	m["subtractscore"] = []( PO &po, const Item & ) { po.m_ScoreDisplay = PO::SCORING_SUBTRACT; };
	m["averagescore"] = []( PO &po, const Item & ) { po.m_ScoreDisplay = PO::SCORING_AVERAGE; };
	m["random"] = []( PO &po, const Item & ) { po.ChooseRandomModifiers(); };
	// Acts on the record while a text is being applied, so the items that follow it in the same
	// text are laid over whatever the reset leaves.
	m["clearall"] = []( PO &po, const Item & ) { po.ResetToDefaults(); };

	// After the note-skin names.
	auto &l = late;
	// "no noteskin" goes back to the default skin. The word without "no" changes nothing.
	l["noteskin"] = []( PO &po, const Item &it ) { if( !it.On() ) po.m_sNoteSkin = "default"; };
	l["hidenoteflash"] = l["hidenoteflashes"] = AllColumns( PO::HideNoteFlash );
	l["movex"] = AllColumns( PO::MoveX );
	l["movey"] = AllColumns( PO::MoveY );
	l["movez"] = AllColumns( PO::MoveZ );
	l["holdtiny"] = AllColumns( PO::HoldTiny );
	// Girth is tininess with the sign turned round: "50% holdgirth" stores -0.5 in HoldTiny.
	l["holdgirth"] = AllColumns( PO::HoldTiny, -1 );
	l["texturefilteroff"] = AllColumnFlags( PO::TextureFilterOff );
	l["receptorzbuffer"] = AllColumnFlags( PO::ReceptorZBuffer );
	l["wireframe"] = AllColumnFlags( PO::Wireframe );
	l["wireframewidth"] = l["wireframegirth"] = AllColumns( PO::WireframeWidth );
}

const WordTable &Words()
{
	// Built on the first call, not at program start. C++ guarantees that a function's static is
	// initialised once even if several threads arrive together, and the table is const afterwards.
	static const WordTable s_Table;
	return s_Table;
}

void SetColumn( PO &po, int iArray, int c, const Item &it, float fSign = 1 )
{
	// The column is not tested here; callers must have checked it with ValidColumn.
	po.m_fColumns[iArray][c] = fSign * it.fLevel;
	po.m_SpeedfColumns[iArray][c] = it.fSpeed;
}

// "prefix%d" into a per-column array. False when the form does not match.
bool ColumnForm( PO &po, const CStdString &sWord, const char *szPrefix, int iArray, const Item &it, float fSign = 1 )
{
	int c;
	// The prefix must be followed directly by a number, so "tiny3" does not match the prefix
	// "tinyx", and chains of these calls do not depend on their order. A word without a number,
	// such as "reverse", gives false and goes on to the word tables.
	const ScanResult r = Scan( sWord, (CStdString( szPrefix ) + "%d").c_str(), &c, nullptr );
	if( r == NO_MATCH )
		return false;
	if( r == MATCH && ValidColumn( c ) )
		SetColumn( po, iArray, c, it, fSign );
	// True even when the column was unusable: "reverse9" is taken here and sets nothing, since
	// columns end at 7.
	return true;
}
bool ColumnFlagForm( PO &po, const CStdString &sWord, const char *szPrefix, int iFlag, const Item &it )
{
	int c;
	const ScanResult r = Scan( sWord, (CStdString( szPrefix ) + "%d").c_str(), &c, nullptr );
	if( r == NO_MATCH )
		return false;
	if( r == MATCH && ValidColumn( c ) )
		po.m_fColumnFlags[iFlag][c] = it.fLevel;
	return true;
}

// Three bar values into three levels: v' = fScale * v + fAdd, at once.
bool BarForm( PO &po, const CStdString &sWord, const char *szPrefix, float *pLevels[3], float *pSpeeds[3], float fScale, float fAdd )
{
	float f[3];
	// Level and speed of the item play no part in a bar form: the three numbers are the levels.
	// With a scale of -1 and an add of 1, "diffuse|0.25|1|1" stores 0.75, 0 and 0.
	const ScanResult r = Scan( sWord, (CStdString( szPrefix ) + "|%f|%f|%f").c_str(), nullptr, f );
	if( r == NO_MATCH )
		return false;
	if( r == MATCH )
		for( int i = 0; i < 3; ++i )
		{
			*pLevels[i] = fScale * f[i] + fAdd;
			if( pSpeeds )
				*pSpeeds[i] = PO::INSTANT_SPEED;
		}
	return true;
}
bool AppearanceBar( PO &po, const CStdString &sWord, const char *szPrefix, int iRed, int iStride, float fScale, float fAdd )
{
	float *pL[3], *pS[3];
	for( int i = 0; i < 3; ++i )
	{
		// iStride is the distance from one colour's slot to the same slot of the next colour: 6 in
		// the hidden, sudden and stealth groups, 5 in the path groups, and 1 for the glow colours,
		// which are adjacent.
		pL[i] = &po.m_fAppearances[iRed + i * iStride];
		pS[i] = &po.m_SpeedfAppearances[iRed + i * iStride];
	}
	return BarForm( po, sWord, szPrefix, pL, pS, fScale, fAdd );
}

// Table S. Kinds in word form, with the table each addresses.
const std::pair<const char *, int> g_SplineKinds[] = { { "x", PO::SplineX }, { "y", PO::SplineY }, { "z", PO::SplineZ },
	{ "rotx", PO::SplineRotX }, { "roty", PO::SplineRotY }, { "rotz", PO::SplineRotZ }, { "size", PO::SplineSize },
	{ "tiny", PO::SplineSize }, { "zoom", PO::SplineSize }, { "stealth", PO::SplineStealth }, { "skew", PO::SplineSkew } };

void ResetSplineColumn( PO &po, int k, int c )
{
	// Clears both halves of the column, values and positions. Column 2 covers indices 160 to 239.
	for( int i = c * PO::SPLINE_COLUMN_SIZE; i < (c + 1) * PO::SPLINE_COLUMN_SIZE; ++i )
	{
		po.m_fSplines[k][i] = 0;
		po.m_SpeedfSplines[k][i] = PO::INSTANT_SPEED;
	}
}
void SetSplinePoint( PO &po, int k, int c, int i, bool bPosition, const Item &it )
{
	// For column 2, point 5, the value is at 160 + 5 = 165 and its position at 160 + 40 + 5 = 205.
	// Both c and i must be valid already.
	const int idx = c * PO::SPLINE_COLUMN_SIZE + (bPosition ? PO::NUM_SPLINE_POINTS : 0) + i;
	po.m_fSplines[k][idx] = it.fLevel;
	po.m_SpeedfSplines[k][idx] = it.fSpeed;
}

bool SplineForms( PO &po, const CStdString &w, const Item &it )
{
	int n[2];
	// Takes the words that clear a kind in all columns, such as "splinexreset". They hold no
	// number, so they are compared whole.
	for( const auto &k: g_SplineKinds )
		if( w == CStdString( "spline" ) + k.first + "reset" )
		{
			for( int c = 0; c < PO::MAX_COLUMNS; ++c )
				ResetSplineColumn( po, k.second, c );
			return true;
		}
	// Forms with a column and a point: "spline2x5" sets a value and "spline2xoffset5" its
	// position. The kind must follow the column number directly, so "spline2rotx5" is not mistaken
	// for kind "x".
	for( const auto &k: g_SplineKinds )
		for( bool bPos: { false, true } )
		{
			const CStdString sFormat = CStdString( "spline%d" ) + k.first + (bPos ? "offset%d" : "%d");
			const ScanResult r = Scan( w, sFormat, n, nullptr );
			if( r == NO_MATCH )
				continue;
			if( r == MATCH && ValidColumn( n[0] ) && ValidPoint( n[1] ) )
				SetSplinePoint( po, k.second, n[0], n[1], bPos, it );
			return true;
		}
	for( const auto &k: g_SplineKinds )
	{
		// Needs the whole-word match, because the number comes before the kind. Otherwise the
		// first kind in the list would take the reset word of any other kind.
		const ScanResult r = Scan( w, CStdString( "spline%d" ) + k.first + "reset", n, nullptr, true );
		if( r == NO_MATCH )
			continue;
		if( r == MATCH && ValidColumn( n[0] ) )
			ResetSplineColumn( po, k.second, n[0] );
		return true;
	}
	for( const auto &k: g_SplineKinds )
		for( bool bPos: { false, true } )
		{
			// Without a column number the point is set in all columns, and n[0] now holds the
			// point, not the column.
			const CStdString sFormat = CStdString( "spline" ) + k.first + (bPos ? "offset%d" : "%d");
			const ScanResult r = Scan( w, sFormat, n, nullptr );
			if( r == NO_MATCH )
				continue;
			if( r == MATCH && ValidPoint( n[0] ) )
				for( int c = 0; c < PO::MAX_COLUMNS; ++c )
					SetSplinePoint( po, k.second, c, n[0], bPos, it );
			return true;
		}
	// False lets words such as "splinextype" go on to the word table, where the interpolation
	// kinds are found.
	return false;
}

// A word shorter than the prefix compares as unequal, so no length test is needed.
bool BeginsWith( const CStdString &s, const char *szPrefix ) { return s.compare( 0, strlen( szPrefix ), szPrefix ) == 0; }

// Steps 3 to 12: the per-column and prefixed forms. True when the word was
// taken (even when an out-of-range number made it set nothing).
bool PrefixedForms( PO &po, const CStdString &w, const Item &it )
{
	if( BeginsWith( w, "move" ) )
	{
		// "movex3" sets one column here. Plain "movex" holds no number, is not taken, and reaches
		// the late table, which sets all columns.
		if( ColumnForm( po, w, "movex", PO::MoveX, it ) || ColumnForm( po, w, "movey", PO::MoveY, it ) ||
			ColumnForm( po, w, "movez", PO::MoveZ, it ) )
			return true;
		return false;
	}
	if( ColumnForm( po, w, "reverse", PO::ColumnReverse, it ) )
		return true;
	if( BeginsWith( w, "stealth" ) )
	{
		if( ColumnForm( po, w, "stealth", PO::ColumnStealth, it ) ||
			AppearanceBar( po, w, "stealthglow", PO::StealthGlowRed, 1, 1, 0 ) )
			return true;
		int c;
		float f[3];
		// The per-column glow form, for example "stealthglow3|1|0.5|0". The loop below adds i to
		// the red array, so the three column glow arrays must stay in the order red, green, blue.
		const ScanResult r = Scan( w, "stealthglow%d|%f|%f|%f", &c, f );
		if( r != NO_MATCH )
		{
			if( r == MATCH && ValidColumn( c ) )
				for( int i = 0; i < 3; ++i )
				{
					po.m_fColumns[PO::ColumnStealthGlowRed + i][c] = f[i];
					po.m_SpeedfColumns[PO::ColumnStealthGlowRed + i][c] = PO::INSTANT_SPEED;
				}
			return true;
		}
		const std::pair<const char *, int> aGlow[] = { { "stealthglowred", PO::StealthGlowRed }, { "stealthgr", PO::StealthGlowRed },
			{ "stealthglowgreen", PO::StealthGlowGreen }, { "stealthgg", PO::StealthGlowGreen },
			{ "stealthglowblue", PO::StealthGlowBlue }, { "stealthgb", PO::StealthGlowBlue } };
		for( const auto &g: aGlow )
			if( w == g.first )
			{
				SetLevel( &PO::m_fAppearances, &PO::m_SpeedfAppearances, g.second )( po, it );
				return true;
			}
		// Leaves plain "stealth", "stealthtype" and the single-colour "stealthr" to the early
		// table.
		return false;
	}
	if( BeginsWith( w, "confusion" ) )
	{
		// "confusionoffsetx" and "confusionoffsety" are the names the text
		// form writes.
		const std::pair<const char *, int> aWords[] = { { "confusion", PO::Confusion }, { "confusionz", PO::Confusion },
			{ "confusionoffset", PO::ConfusionOffset }, { "confusionzoffset", PO::ConfusionOffset },
			{ "confusionx", PO::ConfusionX }, { "confusionxoffset", PO::ConfusionOffsetX }, { "confusionoffsetx", PO::ConfusionOffsetX },
			{ "confusiony", PO::ConfusionY }, { "confusionyoffset", PO::ConfusionOffsetY }, { "confusionoffsety", PO::ConfusionOffsetY } };
		// Whole words are compared first and apply to the field. The forms with a number at the
		// end, such as "confusionoffset2", then go to the column arrays.
		for( const auto &e: aWords )
			if( w == e.first )
			{
				SetLevel( &PO::m_fEffects, &PO::m_SpeedfEffects, e.second )( po, it );
				return true;
			}
		return ColumnForm( po, w, "confusionxoffset", PO::ColumnConfusionOffsetX, it ) ||
			ColumnForm( po, w, "confusionyoffset", PO::ColumnConfusionOffsetY, it ) ||
			ColumnForm( po, w, "confusionoffset", PO::ColumnConfusionOffset, it ) ||
			ColumnForm( po, w, "confusionzoffset", PO::ColumnConfusionOffset, it );
	}
	if( BeginsWith( w, "tiny" ) )
		return ColumnForm( po, w, "tiny", PO::ColumnTiny, it ) || ColumnForm( po, w, "tinyx", PO::ColumnTinyX, it ) ||
			ColumnForm( po, w, "tinyy", PO::ColumnTinyY, it ) || ColumnForm( po, w, "tinyz", PO::ColumnTinyZ, it );
	if( BeginsWith( w, "bumpy" ) )
		return ColumnForm( po, w, "bumpy", PO::ColumnBumpy, it ) ||
			ColumnForm( po, w, "bumpyperiod", PO::ColumnBumpyPeriod, it ) || ColumnForm( po, w, "bumpyzperiod", PO::ColumnBumpyPeriod, it ) ||
			ColumnForm( po, w, "bumpyoffset", PO::ColumnBumpyOffset, it ) || ColumnForm( po, w, "bumpyzoffset", PO::ColumnBumpyOffset, it ) ||
			ColumnForm( po, w, "bumpyx", PO::ColumnBumpyX, it ) || ColumnForm( po, w, "bumpyxperiod", PO::ColumnBumpyXPeriod, it ) ||
			ColumnForm( po, w, "bumpyxoffset", PO::ColumnBumpyXOffset, it ) || ColumnForm( po, w, "bumpyy", PO::ColumnBumpyY, it ) ||
			ColumnForm( po, w, "bumpyyperiod", PO::ColumnBumpyYPeriod, it ) || ColumnForm( po, w, "bumpyyoffset", PO::ColumnBumpyYOffset, it );
	if( BeginsWith( w, "tanbumpy" ) )
		return ColumnForm( po, w, "tanbumpyx", PO::ColumnTanBumpyX, it ) || ColumnForm( po, w, "tanbumpy", PO::ColumnTanBumpy, it ) ||
			ColumnForm( po, w, "tanbumpyy", PO::ColumnTanBumpyY, it );
	if( ColumnForm( po, w, "dark", PO::ColumnDark, it ) || ColumnForm( po, w, "straightholds", PO::ColumnStraightHolds, it ) ||
		ColumnForm( po, w, "curvedholds", PO::ColumnStraightHolds, it, -1 ) || ColumnForm( po, w, "noteskew", PO::ColumnNoteSkew, it ) )
		return true;
	// The switch is a flag and changes at once, while the width is an approached array and keeps
	// the item's speed.
	if( BeginsWith( w, "wireframe" ) )
		return ColumnFlagForm( po, w, "wireframe", PO::Wireframe, it ) ||
			ColumnForm( po, w, "wireframewidth", PO::WireframeWidth, it ) || ColumnForm( po, w, "wireframegirth", PO::WireframeWidth, it );
	if( BeginsWith( w, "hold" ) )
		return ColumnForm( po, w, "holdtiny", PO::HoldTiny, it ) || ColumnForm( po, w, "holdgirth", PO::HoldTiny, it, -1 );
	return false;
}

// The forms at the end of the general list.
void LateForms( PO &po, const CStdString &w, const Item &it )
{
	float f;
	// Reached when neither the word tables nor the note skins took the word. Text after the number
	// is not checked, and the item's percentage is not used.
	ScanResult r = Scan( w, "c%f", nullptr, &f );
	if( r != NO_MATCH )
	{
		if( r == MATCH )
		{
			po.m_fConstantScrollTempo = f;
			po.m_SpeedfConstantScrollTempo = it.fSpeed;
			// The three scroll manners exclude each other: C turns constant scroll on and clears
			// the maximum tempo, m clears constant scroll, and the "1.5x" form clears both. A new
			// manner has to clear the others too, since GetMods writes the first one it finds
			// active.
			po.m_fConstantScroll = 1;
			po.m_SpeedfConstantScroll = it.fSpeed;
			po.m_fMaxScrollTempo = 0;
		}
		return;
	}
	r = Scan( w, "m%f", nullptr, &f );
	if( r != NO_MATCH )
	{
		if( r == MATCH )
		{
			po.m_fMaxScrollTempo = f;
			po.m_SpeedfMaxScrollTempo = it.fSpeed;
			po.m_fConstantScroll = 0;
		}
		return;
	}
	if( ColumnForm( po, w, "minestealth", PO::ColumnMineStealth, it ) || ColumnForm( po, w, "hidemines", PO::ColumnMineStealth, it ) ||
		ColumnForm( po, w, "holdstealth", PO::ColumnHoldStealth, it ) || ColumnForm( po, w, "hideholds", PO::ColumnHoldStealth, it ) ||
		ColumnFlagForm( po, w, "texturefilteroff", PO::TextureFilterOff, it ) ||
		ColumnFlagForm( po, w, "receptorzbuffer", PO::ReceptorZBuffer, it ) )
		return;
	if( BeginsWith( w, "diffuse" ) )
	{
		// Diffuse is the inverse of stealth: "diffuse|1|0.5|0" stores stealth 0 for red, 0.5 for
		// green and 1 for blue.
		AppearanceBar( po, w, "diffuse", PO::StealthRed, 6, -1, 1 );
		return;
	}
	if( BeginsWith( w, "fade" ) )
	{
		// The chain stops at the first form that takes the word. The bar right after each prefix
		// keeps "fadetop" from taking a "fadetopoffset" word. Offsets are given in percent: 50 is
		// stored as 0.5.
		AppearanceBar( po, w, "fadetop", PO::HiddenRed, 6, -1, 1 ) ||
			AppearanceBar( po, w, "fadetopoffset", PO::HiddenRedOffset, 6, 0.01f, 0 ) ||
			AppearanceBar( po, w, "fadebottom", PO::SuddenRed, 6, -1, 1 ) ||
			AppearanceBar( po, w, "fadebottomoffset", PO::SuddenRedOffset, 6, 0.01f, 0 );
		return;
	}
	if( BeginsWith( w, "arrowpath" ) )
	{
		// "arrowpath3" sets one column's level with the item's speed, while the bar forms below it
		// write field-wide colours at once.
		ColumnForm( po, w, "arrowpath", PO::ColumnArrowPath, it ) ||
			AppearanceBar( po, w, "arrowpathdiffuse", PO::ArrowPathDiffuseRed, 5, -1, 1 ) ||
			AppearanceBar( po, w, "arrowpathfadetop", PO::ArrowPathFadeTopRed, 5, -1, 1 ) ||
			AppearanceBar( po, w, "arrowpathfadetopoffset", PO::ArrowPathFadeTopOffsetRed, 5, 0.01f, 0 ) ||
			AppearanceBar( po, w, "arrowpathfadebottom", PO::ArrowPathFadeBottomRed, 5, -1, 1 ) ||
			AppearanceBar( po, w, "arrowpathfadebottomoffset", PO::ArrowPathFadeBottomOffsetRed, 5, 0.01f, 0 );
		return;
	}
	if( BeginsWith( w, "fall" ) )
	{
		const char *const szAxes[] = { "fallx", "fally", "fallz" };
		for( int a = 0; a < 3; ++a )
		{
			// Parameter set p of axis a is flag FallX1 + 3p + a.
			int c;
			float v[3];
			r = Scan( w, CStdString( szAxes[a] ) + "%d|%f|%f|%f", &c, v );
			// The column is optional. The part after the comma sets c to -1, which stands for all
			// columns in the test below. "fally2|10|20|30" puts 0.1, 0.2 and 0.3 into FallY1,
			// FallY2 and FallY3 of column 2.
			if( r == NO_MATCH )
				r = Scan( w, CStdString( szAxes[a] ) + "|%f|%f|%f", nullptr, v ), c = -1;
			if( r == NO_MATCH )
				continue;
			if( r == MATCH && (c == -1 || ValidColumn( c )) )
				for( int col = 0; col < PO::MAX_COLUMNS; ++col )
					if( c == -1 || c == col )
						for( int p = 0; p < 3; ++p )
							po.m_fColumnFlags[PO::FallX1 + 3 * p + a][col] = v[p] / 100;
			return;
		}
		return;
	}
	if( BeginsWith( w, "hidenoteflash" ) )
		ColumnForm( po, w, "hidenoteflashes", PO::HideNoteFlash, it ) || ColumnForm( po, w, "hidenoteflash", PO::HideNoteFlash, it );
}

// "^([0-9]+(\.[0-9]+)?)x$".
bool IsSpeedForm( const CStdString &w )
{
	// Stricter than the number readers: no sign, no exponent, and digits needed on both sides of a
	// point. "2x" and "1.5x" pass, while "1.x", ".5x" and the field word "x" do not.
	size_t i = 0;
	while( i < w.size() && isdigit( (unsigned char) w[i] ) )
		++i;
	if( i == 0 )
		return false;
	if( i < w.size() && w[i] == '.' )
	{
		const size_t iFrac = ++i;
		while( i < w.size() && isdigit( (unsigned char) w[i] ) )
			++i;
		if( i == iFrac )
			return false;
	}
	// The length test comes first, so w[i] is read only when exactly one character is left.
	return i + 1 == w.size() && w[i] == 'x';
}
}

bool PlayerOptions::FromOneModString( const CStdString &sOneMod )
{
	CStdString sBit = sOneMod;
	sBit.MakeLower();
	sBit.Trim( "\r\n\t " );
	std::vector<CStdString> asParts;
	SplitString( sBit, " ", asParts, true );
	// An empty item, as from a trailing comma, is accepted and changes nothing.
	if( asParts.empty() )
		return true;

	Item it;
	for( const CStdString &s: asParts )
	{
		// All parts are checked before the record is touched, so a refused item leaves no trace.
		const bool bLevelWord = isdigit( (unsigned char) s[0] ) || s[0] == '-';
		// "2* drunk" is a user's slip for "*2 drunk": this item is skipped
		// with the hint, the rest still apply, and nothing stops.
		if( bLevelWord && s.back() == '*' )
		{
			// Clamped to plus or minus INT_MAX because the message prints the number as an int.
			const int i = (int) std::max<long>( -INT_MAX, std::min<long>( strtol( s.c_str(), nullptr, 10 ), INT_MAX ) );
			if( LOG )
				LOG->Warn( "Invalid player options '%i*'; did you mean '*%i'?", i, i );
			return false;
		}
	}
	// All parts but the last are settings: "no", a percentage or "*speed", in any order. When two
	// set the same thing the later one wins: "no 50% drunk" ends at 0.5. A part in none of these
	// forms is ignored.
	for( size_t i = 0; i + 1 < asParts.size(); ++i )
	{
		const CStdString &s = asParts[i];
		bool bOk = true;
		float f = 0;
		if( s == "no" )
			it.fLevel = 0;
		else if( isdigit( (unsigned char) s[0] ) || s[0] == '-' )
		{
			const char *p = s.c_str();
			if( ReadFloat( p, f, bOk ) && !bOk )
				return false;
			// The text form writes a level as a whole percentage: one it
			// could not write back is out of range.
			if( !(std::fabs( f ) < 2e9f) )
				return false;
			// "25%" becomes 0.25; the percent sign is not looked at. The bound above keeps the
			// level times 100 inside an int, which GetMods relies on when it casts.
			it.fLevel = f / 100.0f;
		}
		else if( s[0] == '*' )
		{
			const char *p = s.c_str() + 1;
			if( ReadFloat( p, f, bOk ) )
			{
				// An unusable speed drops the whole item rather than applying the level at the
				// default speed. A "*" without a number keeps speed 1.
				if( !bOk )
					return false;
				it.fSpeed = f;
			}
		}
	}
	const CStdString &w = asParts.back();

	// From here the order decides what a word means: scroll speed, spline forms, prefixed forms,
	// early words, note skins, late words, late forms. Moving a step can change which one claims a
	// word.
	if( IsSpeedForm( w ) )
	{
		const char *p = w.c_str();
		float f;
		bool bOk = true;
		// A number too large for a float sets nothing, yet the word still counts as taken.
		if( ReadFloat( p, f, bOk ) && bOk )
		{
			m_fScrollSpeed = f;
			m_SpeedfScrollSpeed = it.fSpeed;
			m_fConstantScroll = 0;
			m_SpeedfConstantScroll = it.fSpeed;
			m_fMaxScrollTempo = 0;
		}
		return true;
	}
	if( BeginsWith( w, "spline" ) && SplineForms( *this, w, it ) )
		return true;
	if( PrefixedForms( *this, w, it ) )
		return true;

	const WordTable &t = Words();
	auto early = t.early.find( w );
	if( early != t.early.end() )
	{
		early->second( *this, it );
		return true;
	}
	if( NoteSkinExists( w ) )
	{
		// Stores the lowered word, not the skin's own spelling, so later comparisons have to
		// ignore case.
		m_sNoteSkin = w;
		return true;
	}
	auto late = t.late.find( w );
	if( late != t.late.end() )
	{
		late->second( *this, it );
		return true;
	}
	// LateForms reports nothing back, so an unknown word is passed over silently and still returns
	// true.
	LateForms( *this, w, it );
	return true;
}

void PlayerOptions::FromString( const CStdString &sOptions )
{
	std::vector<CStdString> asBits;
	// The result of each item is ignored on purpose: one refused item must not stop the ones after
	// it.
	SplitString( sOptions, ",", asBits, true );
	for( const CStdString &s: asBits )
		FromOneModString( s );
}

// A tempo as "%.0f" writes it, unless that would round a fraction away
// (then exactly): the text must read back as the same tempo.
static CStdString TempoText( float fTempo )
{
	// 400 gives "400", which reads back equal. 400.5 gives a whole number that does not, so the
	// shortest exact text is used instead.
	const CStdString s = ssprintf( "%.0f", fTempo );
	return strtof( s.c_str(), nullptr ) == fTempo ? s : FloatToShortestString( fTempo );
}

static void AppendModName( std::vector<CStdString> &AddTo, float fLevel, const CStdString &sName )
{
	// Level 0 writes nothing and level 1 the bare name; 0.5 gives "50% Drunk" and -0.5 gives "-50%
	// Drunk". Fractions of a percent are rounded away, and the approach speed is not written.
	if( fLevel == 0 )
		return;
	if( fLevel == 1 )
		AddTo.push_back( sName );
	else
		AddTo.push_back( ssprintf( "%i%% ", (int) RoundHalfAway( fLevel * 100 ) ) + sName );
}

void PlayerOptions::GetMods( std::vector<CStdString> &AddTo ) const
{
	// Constant scroll is tested first, then the maximum tempo, then the plain speed. At most one
	// of them is written, and a plain speed of 1 is left out.
	if( m_fConstantScroll != 0 )
		AddTo.push_back( "C" + TempoText( m_fConstantScrollTempo ) );
	else if( m_fMaxScrollTempo != 0 )
		AddTo.push_back( "m" + TempoText( m_fMaxScrollTempo ) );
	else if( m_fScrollSpeed != 1 )
	{
		// Trims the two decimals: "1.25" stays, "1.50" loses one zero and becomes "1.5", and
		// "2.00" becomes "2.0" and then loses the point and zero together, giving "2x".
		CStdString s = ssprintf( "%2.2f", m_fScrollSpeed );
		if( !s.empty() && s.back() == '0' )
			s.erase( s.size() - 1 );
		if( !s.empty() && s.back() == '0' )
			s.erase( s.size() - 2 );
		AddTo.push_back( s + "x" );
	}

	// The text holds the levels listed by name in this method. WavePeriod, for example, is not
	// among them, so a record rebuilt from the text does not get it back.
	for( Accel a: { Boost, Brake, Wave, Expand, TanExpand, Boomerang } )
		AppendModName( AddTo, m_fAccels[a], AccelName( a ) );
	for( Effect e: { Drunk, TanDrunk, DrunkY, TanDrunkY, DrunkZ, TanDrunkZ, Zigzag, ZigzagZ, Sawtooth, SawtoothZ,
		Square, Bounce, Digital, TanDigital, SquareZ, BounceZ, DigitalZ, TanDigitalZ, SpiralHolds, DizzyHolds,
		LongHolds, Dizzy, Twirl, Roll, Confusion, ConfusionOffset, ConfusionX, ConfusionOffsetX, ConfusionY,
		ConfusionOffsetY, Mini, Tiny, Flip, Invert, Tornado, TanTornado } )
		AppendModName( AddTo, m_fEffects[e], EffectName( e ) );
	for( int c = 0; c < MAX_COLUMNS; ++c )
	{
		// These names, once lowered, are the ones ColumnForm reads: "MoveY3" comes back as
		// "movey3".
		AppendModName( AddTo, m_fColumns[MoveY][c], ssprintf( "MoveY%d", c ) );
		AppendModName( AddTo, m_fColumns[MoveX][c], ssprintf( "MoveX%d", c ) );
		AppendModName( AddTo, m_fColumns[ColumnReverse][c], ssprintf( "Reverse%d", c ) );
	}
	for( Effect e: { ParabolaX, ParabolaY, ParabolaZ, CubicX, CubicY, CubicZ, Attenuate, AttenuateZ, Asymptote,
		Tipsy, TanTipsy, Bumpy, BumpyX, BumpyY, TanBumpyY, TanBumpy, TanBumpyX, Beat, BeatY, BeatZ, SpiralX,
		SpiralY, SpiralZ, PulseInner, PulseOuter, ShrinkLinear, ShrinkMult } )
		AppendModName( AddTo, m_fEffects[e], EffectName( e ) );
	for( Appearance a: { Hidden, HiddenOffset, Sudden, SuddenOffset, Stealth, Blink, RandomVanish, ScreenFilter } )
		AppendModName( AddTo, m_fAppearances[a], AppearanceName( a ) );
	for( Scroll s: { Reverse, Split, Alternate, Cross, Centered, ReverseType } )
		AppendModName( AddTo, m_fScrolls[s], ScrollName( s ) );
	AppendModName( AddTo, m_fGlobalModTimer, "GlobalModTimer" );
	AppendModName( AddTo, m_fGlobalModTimerMult, "GlobalModTimerMult" );
	AppendModName( AddTo, m_fGlobalModTimeOffset, "GlobalModTimeOffset" );
	AppendModName( AddTo, m_fDark, "Dark" );
	AppendModName( AddTo, m_fBlind, "Blind" );
	AppendModName( AddTo, m_fCover, "Cover" );
	AppendModName( AddTo, m_fDisableMines, "DisableMines" );
	AppendModName( AddTo, m_fPassmark, "Passmark" );
	AppendModName( AddTo, m_fRandomSpeed, "RandomSpeed" );

	// Starts at 1 because entry 0 is NoTurn, which has no word in the table. The transforms have
	// no such entry and start at 0.
	for( int i = 1; i < NUM_TURNS; ++i )
		if( m_bTurns[i] )
			AddTo.push_back( TurnName( i ) );
	for( int i = 0; i < NUM_TRANSFORMS; ++i )
		if( m_bTransforms[i] )
			AddTo.push_back( TransformName( i ) );

	// Undoes SetView. Skew 0 with a positive tilt is Distant and with a negative one Hallway;
	// equal values are Space and opposite ones Incoming. A pair that fits none of these, such as
	// skew 1 with tilt 0.5, writes nothing.
	if( m_fViewSkew == 0 && m_fViewTilt == 0 )
	{
		if( m_bViewSet )
			AddTo.push_back( "Overhead" );
	}
	else if( m_fViewSkew == 0 )
	{
		if( m_fViewTilt > 0 )
			AppendModName( AddTo, m_fViewTilt, "Distant" );
		else
			AppendModName( AddTo, -m_fViewTilt, "Hallway" );
	}
	else if( fabsf( m_fViewSkew - m_fViewTilt ) < 0.0001f )
		AppendModName( AddTo, m_fViewSkew, "Space" );
	else if( fabsf( m_fViewSkew + m_fViewTilt ) < 0.0001f )
		AppendModName( AddTo, m_fViewSkew, "Incoming" );

	// The capital is for display. FromOneModString lowers the word again, so the name still finds
	// its skin when read back.
	if( !m_sNoteSkin.empty() && m_sNoteSkin.CompareNoCase( "default" ) != 0 )
		AddTo.push_back( Capitalize( m_sNoteSkin ) );
}

CStdString PlayerOptions::GetString() const
{
	std::vector<CStdString> v;
	GetMods( v );
	// FromString splits at the comma and trims the blank after it, so this text can be fed
	// straight back to it.
	return JoinStrings( ", ", v );
}

void PlayerOptions::GetThemedMods( std::vector<CStdString> &AddTo ) const
{
	std::vector<CStdString> vMods;
	GetMods( vMods );
	for( const CStdString &sOneMod: vMods )
	{
		ASSERT( !sOneMod.empty() );
		std::vector<CStdString> asTokens;
		SplitString( sOneMod, " ", asTokens, true );
		if( asTokens.empty() )
			continue;
		// Drops a leading speed token, so that the display shows a level and a name at most.
		if( asTokens[0][0] == '*' )
			asTokens.erase( asTokens.begin() );
		if( asTokens.empty() )
			continue;
		// A reference into asTokens, so translating it changes the text joined below. In "50%
		// Drunk" the level stays as it is and "Drunk" alone is looked up.
		CStdString &sName = asTokens.back();
		sName = Capitalize( sName );
		// Without a theme, or when the theme has no entry for the name, the capitalised name is
		// shown as it is.
		if( THEME && THEME->HasMetric( "OptionNames", sName ) )
			sName = THEME->GetMetric( "OptionNames", sName );
		AddTo.push_back( JoinStrings( " ", asTokens ) );
	}
}
