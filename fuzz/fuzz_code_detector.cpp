// Button-code definitions: the input is metrics text (its first byte picks
// the game), and every key of its [CodeDetector] group is read as a code.
// Beyond not crashing: a code names only the game's buttons, pressing a
// sequence or tap code's buttons enters it once, and a hold-and-press code
// with nothing held is never entered.
#include "FuzzInput.h"
#include "charts/Game.h"
#include "config/IniFile.h"
#include "input/CodeDetector.h"
#include "input/InputQueue.h"

#include <cstdint>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

namespace
{
float g_fNow = 1000;
float FuzzClock() { return g_fNow; }
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	if( iSize == 0 )
		return 0;
	StartFuzzInput();
	const Game *pGame = FuzzPickGame( pData[0] );
	FuzzCurrentGame() = pGame;
	FuzzWriteFile( "/metrics.ini", std::string( (const char *) pData + 1, iSize - 1 ) );
	FILEMAN->FlushDirCache();
	IniFile ini;
	if( !ini.ReadFile( "/metrics.ini" ) )
		return 0;
	const XmlNode *pGroup = ini.GetChild( "CodeDetector" );
	if( pGroup == nullptr )
		return 0;

	InputQueue::SetClock( FuzzClock );
	InputQueue queue;
	INPUTQUEUE = &queue;
	for( const auto &attr: pGroup->GetAttrs() )
	{
		CodeItem code;
		const bool bLoaded = code.Load( pGame, attr.second );
		CHECK( bLoaded == code.IsEnabled() );
		if( !bLoaded )
			continue;
		for( GameButton gb: code.m_aButtonsToPress )
			CHECK( gb >= 0 && gb < pGame->m_iButtonsPerController );
		g_fNow += 10;
		if( code.m_Type == CodeItem::hold_and_press )
		{
			queue.RememberInput( GameInput( GAME_CONTROLLER_1, code.m_aButtonsToPress.back() ) );
			CHECK( code.m_aButtonsToPress.size() == 1 || !code.EnteredCode( GAME_CONTROLLER_1 ) );
			continue;
		}
		if( code.m_aButtonsToPress.size() > InputQueue::MAX_INPUT_QUEUE_LENGTH )
			continue;
		for( GameButton gb: code.m_aButtonsToPress )
			queue.RememberInput( GameInput( GAME_CONTROLLER_1, gb ) );
		CHECK( code.EnteredCode( GAME_CONTROLLER_1 ) );
		CHECK( !code.EnteredCode( GAME_CONTROLLER_1 ) );
	}
	INPUTQUEUE = nullptr;
	return 0;
}
