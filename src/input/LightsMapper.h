#ifndef LIGHTS_MAPPER_H
#define LIGHTS_MAPPER_H

// Which output bits of a lamp board each lamp drives, kept per device in
// "Data/LightsMaps.ini" (bit numbers 1-32, 1 the most significant). The
// loader always writes the whole mapping back, so the file lists every key.

#include "core/global.h"
#include "charts/GameInput.h"
#include "input/LightsManager.h"
#include <cstdint>

struct LightsOutputMapping
{
	enum { COIN_COUNTER_OFF = 64, COIN_COUNTER_ON = 65, NUM_ENTRIES = 66 };
	uint32_t m_iMask[NUM_ENTRIES] = {};

	uint32_t &Cabinet( int cl ) { return m_iMask[cl]; }
	// pos: driver-order position.
	uint32_t &Button( int gc, int pos ) { return m_iMask[8 + MAX_GAME_BUTTONS * gc + pos]; }
	// The OR of the masks of every lit lamp, plus the coin mask when asked.
	uint32_t GetOutput( const LightsState &ls, bool bCoinCounter ) const;
};

class LightsMapper
{
public:
	static void LoadOutputMapping( const CStdString &sDevice, LightsOutputMapping &mapping );
	static void SaveOutputMapping( const CStdString &sDevice, const LightsOutputMapping &mapping );
	static void ToMapping( const CStdString &sText, uint32_t &iOut );
	static CStdString MappingToText( uint32_t iMask );

	// The built-in masks of "ZYNIO", "MK3", "PIUIO", "PacDrive" and "G15";
	// false for another name.
	static bool GetDefaultMapping( const CStdString &sDevice, LightsOutputMapping &mapping );

	static CStdString LIGHTSMAPS_PATH;
};

#endif
