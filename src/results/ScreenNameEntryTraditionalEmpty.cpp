/*
 * Gives each enabled human player a letter wheel and writes the trimmed name to GAMESTATE. Init
 * marks who is entering before it loads the wheels; ScreenNameEntryWheel then handles the buttons,
 * the timer and the exit, and calls StoreName from its Finish.
 */
#include "core/global.h"
#include "results/ScreenNameEntryTraditionalEmpty.h"
#include "core/RageLog.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"

REGISTER_SCREEN_CLASS( ScreenNameEntryTraditionalEmpty );

ScreenNameEntryTraditionalEmpty::ScreenNameEntryTraditionalEmpty( const CStdString &sName ):
	ScreenNameEntryWheel( sName, "ScreenNameEntryTraditionalEmpty" )
{
	LOG->Trace( "ScreenNameEntryTraditionalEmpty::ScreenNameEntryTraditionalEmpty()" );
}

ScreenNameEntryTraditionalEmpty::~ScreenNameEntryTraditionalEmpty()
{
	LOG->Trace( "ScreenNameEntryTraditionalEmpty::~ScreenNameEntryTraditionalEmpty()" );
}

void ScreenNameEntryTraditionalEmpty::Init()
{
	ScreenWithMenuElements::Init();
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const PlayerNumber pn = (PlayerNumber) p;
		// Set for every player, so that one who is disabled or not human does not count in
		// AnyEntering.
		m_pKeyboard->SetEntering( pn, GAMESTATE->IsPlayerEnabled( pn ) && GAMESTATE->IsHumanPlayer( pn ) );
	}
	FOREACH_HumanPlayer( pn )
		m_pKeyboard->Load( pn, this );
	m_pKeyboard->LoadSounds();
	SortByDrawOrder();
}

void ScreenNameEntryTraditionalEmpty::StoreName( PlayerNumber pn, CStdString sName )
{
	// For the theme alone: no blacklist, no upper case, no record.
	GAMESTATE->m_sLastEnteredName[pn] = sName.Trim();
}
