// The outputs of every chart operation on seeded random charts, pinned by a
// hash: reworking how an operation runs must not change what it makes.
#include "core/global.h"
#include "charts/NoteDataUtil.h"
#include "NoteDataUtilChecks.h"
#include "core/RageUtil.h"
#include <functional>

using namespace NoteDataUtil;

namespace
{
// FNV-1a over everything a chart stores, where each cell is and where the
// track starts.
class ChartHash
{
public:
	// Adds a chart to the running hash, so the result depends on the order in which charts are
	// mixed as well as on their cells.
	void Mix( const NoteData &nd )
	{
		Int( nd.GetNumTracks() );
		for( int t = 0; t < nd.GetNumTracks(); ++t )
		{
			// Marks where a track starts with a negative number, -1 for track 0 and -4 for track
			// 3, to keep it apart from the rows that follow. Without it, a cell moved from the end
			// of one track to the start of the next could go unnoticed.
			Int( -1 - t );
			for( NoteData::const_iterator it = nd.begin( t ); it != nd.end( t ); ++it )
			{
				const TapNote &tn = it->second;
				for( int i : { it->first, (int) tn.type, (int) tn.subType, (int) tn.source, tn.iDuration, (int) tn.bKeysound, tn.iKeysoundIndex } )
					Int( i );
				for( char c : tn.sAttackModifiers )
					Byte( (unsigned char) c );
				// Hashed in whole thousandths, so 1.5 seconds counts as 1500.
				Int( (int) (tn.fAttackDurationSeconds * 1000) );
			}
		}
	}
	unsigned Get() const { return m_uHash; }

private:
	void Byte( unsigned char c ) { m_uHash = (m_uHash ^ c) * 16777619u; }
	// Takes the low byte first by shifting, so the hash doesn't depend on the machine's byte
	// order.
	void Int( int i )
	{
		for( int b = 0; b < 4; ++b )
			Byte( (unsigned char) (i >> (8 * b)) );
	}
	unsigned m_uHash = 2166136261u;
};

// A random chart with attacks, keysounds and automatic keysounds besides.
NoteData PinChart( int iSeed, int iTracks )
{
	NoteData nd = RandomChart( iSeed, iTracks, 4000 );
	// A second generator with a fixed seed keeps the extra cells the same on every run.
	RandomGenerator rnd( iSeed * 31 );
	for( int i = 0; i < 40; ++i )
	{
		// The row is drawn before the track; swapping the two draws would change the charts and
		// with them the pinned hashes. Rows are multiples of 12, a 16th apart.
		const int iRow = rnd( 330 ) * 12, iTrack = rnd( iTracks );
		// Counting i by threes gives 14 attacks, 13 automatic keysounds and 13 taps over the 40
		// cells.
		TapNote tn = i % 3 == 0 ? TAP_ORIGINAL_ATTACK : i % 3 == 1 ? TAP_ORIGINAL_AUTO_KEYSOUND : TAP_ORIGINAL_TAP;
		tn.sAttackModifiers = tn.type == TapNote::attack ? ssprintf( "%dx,drunk", i ) : CStdString();
		tn.fAttackDurationSeconds = tn.type == TapNote::attack ? 1.5f : 0;
		tn.bKeysound = i % 2 == 0;
		tn.iKeysoundIndex = i;
		PlaceNote( nd, iTrack, iRow, tn );
	}
	return nd;
}

struct PinChartKind { StepsType st; int iTracks; };
const PinChartKind PIN_KINDS[] = { { STEPS_TYPE_DANCE_SINGLE, 4 }, { STEPS_TYPE_DANCE_SOLO, 6 }, { STEPS_TYPE_DANCE_DOUBLE, 8 } };
// The whole chart, and a range whose ends fall off the beat.
const int PIN_RANGES[][2] = { { 0, MAX_NOTE_ROW }, { 500, 3001 } };

// The hash of op's output on every pinned chart kind, seed and range.
unsigned HashOfOutputs( const std::function<void( NoteData &, StepsType, int, int )> &op )
{
	// One hash runs through 3 kinds, 3 seeds and 2 ranges, 18 charts in all, so a mismatch says
	// that some output changed but not which.
	ChartHash hash;
	for( const PinChartKind &k : PIN_KINDS )
		for( int iSeed = 1; iSeed <= 3; ++iSeed )
			for( const auto &range : PIN_RANGES )
			{
				// op changes its chart in place, so each run gets a newly built one.
				NoteData nd = PinChart( iSeed, k.iTracks );
				op( nd, k.st, range[0], range[1] );
				hash.Mix( nd );
			}
	return hash.Get();
}

struct Pinned { const char *szName; unsigned uHash; };

void ExpectPinned( const Pinned &p, const std::function<void( NoteData &, StepsType, int, int )> &op )
{
	EXPECT_EQ( HashOfOutputs( op ), p.uHash ) << p.szName;
}
}

TEST( Pinned, EveryTransform )
{
	// Indexed by TransformType, so the entries must keep the order of that enum: an entry out of
	// place is compared with another transform's output.
	const Pinned aPinned[NUM_TRANSFORM_TYPES] = {
		{ "NoHolds", 0xC9BCF265u }, { "HoldsToRolls", 0x4A237671u }, { "NoRolls", 0xF95126EEu }, { "NoMines", 0xC5BF53F2u },
		{ "Little", 0xD47EE508u }, { "Wide", 0xE9EFAB0Cu }, { "Big", 0xA0328FCCu }, { "Quick", 0xBDCE7736u }, { "BMRize", 0xB465044Cu },
		{ "Skippy", 0x8DE099F9u }, { "Mines", 0xCD14DFA2u }, { "Echo", 0xF9410083u }, { "Stomp", 0x8C868010u }, { "Planted", 0xD12C37FEu },
		{ "Floored", 0x0BCB72AFu }, { "Twister", 0xE8B5D441u }, { "NoJumps", 0x1307BBF1u }, { "NoHands", 0xC97FFF5Fu },
		{ "NoQuads", 0x4543D69Cu }, { "NoStretch", 0x86231676u },
	};
	for( int i = 0; i < NUM_TRANSFORM_TYPES; ++i )
		ExpectPinned( aPinned[i], [i]( NoteData &nd, StepsType st, int iStart, int iEnd ) { Transform( nd, (TransformType) i, st, iStart, iEnd ); } );
}

TEST( Pinned, EveryTurnAndAllOptionsTogether )
{
	const Pinned aPinned[NUM_TURN_TYPES] = {
		{ "Left", 0x4384D5DBu }, { "Right", 0xB2446FCCu }, { "Mirror", 0x074C1BA1u }, { "Shuffle", 0x8B619AF3u }, { "SuperShuffle", 0x720BAD6Fu },
		{ "SwapLeftRight", 0x6D938D19u }, { "SwapUpDown", 0x0EC1171Fu }, { "CouplesMirror", 0x83E52351u }, { "SwapSides", 0x5DC0C4DDu },
		{ "SoftShuffle", 0xB9ED20ACu }, { "SpookyShuffle", 0xC17290B8u }, { "SmartBlender", 0x1DC951A4u },
	};
	for( int i = 0; i < NUM_TURN_TYPES; ++i )
		ExpectPinned( aPinned[i], [i]( NoteData &nd, StepsType st, int iStart, int iEnd ) { Turn( nd, st, (TurnType) i, iStart, iEnd, 5 ); } );

	// Both arrays start uninitialised and are filled with true, so the pin covers how the options
	// work on top of each other.
	ExpectPinned( { "every option", 0x8144DAC7u }, []( NoteData &nd, StepsType st, int iStart, int iEnd ) {
		bool abTurns[NUM_OPTION_TURNS], abTransforms[NUM_TRANSFORM_TYPES];
		std::fill( abTurns, abTurns + NUM_OPTION_TURNS, true );
		std::fill( abTransforms, abTransforms + NUM_TRANSFORM_TYPES, true );
		TransformNoteData( nd, abTurns, abTransforms, st, iStart, iEnd, 9 );
	} );
}

TEST( Pinned, EditingAndConversions )
{
	typedef std::function<void( NoteData &, StepsType, int, int )> Op;
	// Adding 7 to the start puts the shift off the beat, at row 7 or 507. ScaleRegion's end is cut
	// to 3500 for the whole-chart range and stays 3001 for the other.
	const std::pair<Pinned, Op> aOps[] = {
		{ { "ShiftRows forward", 0xD1A42ED3u }, []( NoteData &nd, StepsType, int iStart, int ) { ShiftRows( nd, iStart + 7, 100 ); } },
		{ { "ShiftRows back", 0xC7825D29u }, []( NoteData &nd, StepsType, int iStart, int ) { ShiftRows( nd, iStart + 7, -100 ); } },
		{ { "ScaleRegion up", 0x431F81DEu }, []( NoteData &nd, StepsType, int iStart, int iEnd ) { ScaleRegion( nd, 1.7f, iStart, std::min( iEnd, 3500 ) ); } },
		{ { "ScaleRegion down", 0x68366E81u }, []( NoteData &nd, StepsType, int iStart, int iEnd ) { ScaleRegion( nd, 0.4f, iStart, std::min( iEnd, 3500 ) ); } },
		{ { "Snap", 0x5BEF1491u }, []( NoteData &nd, StepsType, int iStart, int iEnd ) { SnapToNearestNoteType( nd, NOTE_TYPE_8TH, NOTE_TYPE_12TH, iStart, iEnd ); } },
		{ { "RemoveUnplayableRows", 0x18F1AFC0u }, []( NoteData &nd, StepsType, int iStart, int iEnd ) { RemoveUnplayableRows( nd, iStart, iEnd ); } },
		{ { "Types", 0x6297CC39u }, []( NoteData &nd, StepsType, int, int ) {
			// Copied before the taps are cleared. Its mines from rows 0 to 1999 are later laid
			// over rows 2000 to 3999, so the work of every call here reaches the hash.
			NoteData kept = nd;
			KeepOnlyNotesOfType( kept, TapNote::mine );
			ClearNotesOfType( nd, TapNote::tap );
			ConvertAdditionsToRegular( nd );
			nd.CopyRange( kept, 0, 2000, 2000 );
		} },
		{ { "Converted", 0x1D5057C7u }, []( NoteData &nd, StepsType st, int, int ) {
			// Each conversion feeds the next, from the chart's own width to 8 tracks, then 5, then
			// 9, and only the last result is hashed.
			NoteData wide, narrow;
			LoadConverted( nd, st, wide, STEPS_TYPE_DANCE_DOUBLE );
			LoadConverted( wide, STEPS_TYPE_DANCE_DOUBLE, narrow, STEPS_TYPE_PUMP_SINGLE );
			WidenBySlidingWindow( narrow, nd, 9 );
		} },
		{ { "Lights", 0xF424DA21u }, []( NoteData &nd, StepsType, int, int ) {
			// bass keeps the input, because the call that reads it overwrites nd. Rows 0 to 999 of
			// b then replace rows 3000 to 3999, so all three results reach the hash.
			NoteData a, b, bass = nd;
			LoadTransformedLights( nd, a, 8 );
			LoadLightsFromEveryNoteRow( nd, b );
			LoadTransformedLightsFromTwo( a, bass, nd );
			nd.CopyRange( b, 0, 1000, 3000 );
		} },
	};
	for( const auto &op : aOps )
		ExpectPinned( op.first, op.second );
	const unsigned auAlter[NUM_ALTER_TYPES] = {
		0x82D03B2Du, 0x96D408B5u, 0xBE950A25u, 0xBD039CEDu, 0x2A2E0FFFu,
		0x247555B9u, 0x8F708975u, 0x6C892D45u, 0x06F132B5u, 0xF8ED81C9u };
	// The text ssprintf returns lives until the end of the full expression, so the borrowed
	// pointer holds for the whole call.
	for( int i = 0; i < NUM_ALTER_TYPES; ++i )
		ExpectPinned( { ssprintf( "alter %d", i ).c_str(), auAlter[i] }, [i]( NoteData &nd, StepsType, int, int ) { Alter( nd, (AlterType) i ); } );
}
