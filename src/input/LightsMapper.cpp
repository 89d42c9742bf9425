/*
 * Turns the lit lamps and the coin counter's state into one 32-bit output word, and keeps the
 * masks behind that word in an ini file per device. GetDefaultMapping fills in built-in masks,
 * LoadOutputMapping overrides them from the file and saves the result, and GetOutput combines
 * them, so defaults belong in the mapping before it is loaded. All of them index one array:
 * cabinet lamps from 0, buttons from 8 in blocks of MAX_GAME_BUTTONS per controller, and the coin
 * entries at 64 and 65.
 */
#include "core/global.h"
#include "input/LightsMapper.h"
#include "charts/Game.h"
#include "config/IniFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "input/InputHooks.h"
#include <cstdlib>

CStdString LightsMapper::LIGHTSMAPS_PATH = "Data/LightsMaps.ini";

uint32_t LightsOutputMapping::GetOutput( const LightsState &ls, bool bCoinCounter ) const
{
	uint32_t iRet = 0;
	for( int i = 0; i < NUM_CABINET_LIGHTS; ++i )
		if( ls.m_bCabinetLamp[i] )
			iRet |= m_iMask[i];
	// The last controller's block must end below COIN_COUNTER_OFF, or a button would share a coin
	// entry.
	for( int c = 0; c < MAX_GAME_CONTROLLERS; ++c )
		for( int b = 0; b < MAX_GAME_BUTTONS; ++b )
			if( ls.m_bButtonLamp[c][b] )
				iRet |= m_iMask[8 + MAX_GAME_BUTTONS * c + b];
	// On request exactly one coin mask is added, so the resting coil can drive a bit of its own.
	if( bCoinCounter )
		iRet |= m_iMask[ls.m_bCoinCounterCoil ? COIN_COUNTER_ON : COIN_COUNTER_OFF];
	return iRet;
}

void LightsMapper::ToMapping( const CStdString &sText, uint32_t &iOut )
{
	// An empty text therefore gives 0, a lamp that drives nothing.
	iOut = 0;
	std::vector<CStdString> asBits;
	split( sText, ",", asBits, true );
	for( const CStdString &s: asBits )
	{
		// Number n becomes bit 32 - n: "1,24" gives 0x80000000 | 0x100 = 0x80000100. Text that is
		// no number reads as 0 and a negative one wraps to a huge unsigned, so both fail the range
		// test; the remaining numbers still count.
		const unsigned n = unsigned( atoi( s.c_str() ) );
		if( n >= 1 && n <= 32 )
			iOut |= uint32_t( 1 ) << ( 32 - n );
		else if( LOG )
			LOG->Warn( "ToMapping(): invalid value \"%u\" (1 << %u)", n, 1u << ( ( 31 - n ) % 32 ) );
	}
}

CStdString LightsMapper::MappingToText( uint32_t iMask )
{
	// The inverse of ToMapping, in rising order: 0x80000100 gives "1,24", and 0 gives an empty
	// text that reads back as 0.
	CStdString s;
	for( int n = 1; n <= 32; ++n )
		if( iMask & ( uint32_t( 1 ) << ( 32 - n ) ) )
			s += ( s.empty() ? "" : "," ) + ssprintf( "%d", n );
	return s;
}

namespace
{
// The game's buttons before "Operator": the keys of the button sections.
int NumButtonKeys( const Game *pGame )
{
	// Indices start at 0, so the index of "Operator" is also the number of buttons before it.
	const GameButton gb = pGame->ButtonNameToIndex( "Operator" );
	return gb == GAME_BUTTON_INVALID ? std::min( pGame->m_iButtonsPerController, int( MAX_GAME_BUTTONS ) ) : gb;
}

CStdString ButtonSection( const CStdString &sDevice, const Game *pGame, int gc )
{
	return ssprintf( "%s-%s-P%d", sDevice.c_str(), pGame->m_szName, gc + 1 );
}
}

void LightsMapper::SaveOutputMapping( const CStdString &sDevice, const LightsOutputMapping &mapping )
{
	IniFile ini;
	// The old content is read first so that the sections of other devices and games survive the
	// rewrite.
	ini.ReadFile( LIGHTSMAPS_PATH );
	ini.SetValue( sDevice, "CoinCounterOn", MappingToText( mapping.m_iMask[LightsOutputMapping::COIN_COUNTER_ON] ) );
	ini.SetValue( sDevice, "CoinCounterOff", MappingToText( mapping.m_iMask[LightsOutputMapping::COIN_COUNTER_OFF] ) );
	for( int i = 0; i < NUM_CABINET_LIGHTS; ++i )
		ini.SetValue( sDevice, CabinetLightName( i ), MappingToText( mapping.m_iMask[i] ) );
	if( const Game *pGame = INPUTHOOKS().CurrentGame() )
		for( int gc = 0; gc < MAX_GAME_CONTROLLERS; ++gc )
			for( int j = 0; j < NumButtonKeys( pGame ); ++j )
				ini.SetValue( ButtonSection( sDevice, pGame, gc ), pGame->GetButtonName( j ),
					MappingToText( mapping.m_iMask[8 + MAX_GAME_BUTTONS * gc + j] ) );
	ini.WriteFile( LIGHTSMAPS_PATH );
}

void LightsMapper::LoadOutputMapping( const CStdString &sDevice, LightsOutputMapping &mapping )
{
	IniFile ini;
	const Game *pGame = INPUTHOOKS().CurrentGame();
	if( !ini.ReadFile( LIGHTSMAPS_PATH ) || ini.GetChild( sDevice ) == nullptr )
	{
		if( LOG ) LOG->Warn( "Mappings not set for device \"%s\", game \"%s\". Writing default mappings.",
			sDevice.c_str(), pGame ? pGame->m_szName : "" );
		// The caller's masks stay as they were and become the file's first entry for this device.
		SaveOutputMapping( sDevice, mapping );
		return;
	}

	// A key missing from the file keeps the built-in value.
	auto Read = [&]( const CStdString &sSection, const CStdString &sKey, uint32_t &iMask ) {
		CStdString sValue;
		if( ini.GetValue( sSection, sKey, sValue ) )
			ToMapping( sValue, iMask );
	};
	for( int i = 0; i < NUM_CABINET_LIGHTS; ++i )
		Read( sDevice, CabinetLightName( i ), mapping.m_iMask[i] );
	Read( sDevice, "CoinCounterOn", mapping.m_iMask[LightsOutputMapping::COIN_COUNTER_ON] );
	Read( sDevice, "CoinCounterOff", mapping.m_iMask[LightsOutputMapping::COIN_COUNTER_OFF] );
	if( pGame != nullptr )
		for( int gc = 0; gc < MAX_GAME_CONTROLLERS; ++gc )
			for( int j = 0; j < NumButtonKeys( pGame ); ++j )
				Read( ButtonSection( sDevice, pGame, gc ), pGame->GetButtonName( j ), mapping.m_iMask[8 + MAX_GAME_BUTTONS * gc + j] );
	// Writing back adds keys the file lacked, such as the button sections of a game not used with
	// this device before.
	SaveOutputMapping( sDevice, mapping );
}

bool LightsMapper::GetDefaultMapping( const CStdString &sDevice, LightsOutputMapping &m )
{
	// The reset comes before the name is tested, so an unknown device leaves every mask 0.
	m = LightsOutputMapping();
	const uint32_t *pCab, *pP1, *pP2;
	int iFirstButton = 9;
	static const uint32_t zynCab[8] = { 0x100, 0x400, 0x200, 0x800, 0x2000, 0x1000, 0x8000, 0x8000 };
	static const uint32_t zynP1[4] = { 0x2, 0x1, 0x8, 0x4 }, zynP2[4] = { 0x20, 0x10, 0x80, 0x40 };
	static const uint32_t mk3Cab[8] = { 0x800000, 0x4000000, 0x2000000, 0x1000000, 0, 0, 0x400, 0x400 };
	static const uint32_t mk3P1[4] = { 0x100000, 0x200000, 0x40000, 0x80000 }, mk3P2[4] = { 0x10, 0x20, 0x4, 0x8 };
	static const uint32_t pacCab[8] = { 0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80 };
	static const uint32_t pacP1[4] = { 0x100, 0x200, 0x400, 0x800 }, pacP2[4] = { 0x1000, 0x2000, 0x4000, 0x8000 };
	if( sDevice == "ZYNIO" )
		pCab = zynCab, pP1 = zynP1, pP2 = zynP2;
	else if( sDevice == "MK3" || sDevice == "PIUIO" )
	{
		pCab = mk3Cab, pP1 = mk3P1, pP2 = mk3P2;
		m.m_iMask[LightsOutputMapping::COIN_COUNTER_OFF] = 0x8000000;
		m.m_iMask[LightsOutputMapping::COIN_COUNTER_ON] = 0x10000000;
	}
	else if( sDevice == "PacDrive" || sDevice == "G15" )
	{
		pCab = pacCab, pP1 = pacP1, pP2 = pacP2;
		if( sDevice == "G15" )
			iFirstButton = 0;
	}
	else
		return false;
	// Equal entries make two lamps share an output, and a 0 entry leaves its lamp without one.
	for( int i = 0; i < 8; ++i )
		m.m_iMask[i] = pCab[i];
	for( int i = 0; i < 4; ++i )
	{
		// For "ZYNIO" and i = 0 this sets entry 8 + 9 = 17 to 0x2; "G15" starts at entry 8
		// instead.
		m.Button( 0, iFirstButton + i ) = pP1[i];
		m.Button( 1, iFirstButton + i ) = pP2[i];
	}
	return true;
}
