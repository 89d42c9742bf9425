/*
 * Creates the handler a row command asks for and holds the helpers that handlers share. The
 * factory picks the class from the command's first word, lets it fill the definition and only then
 * gives up ownership. The selection helpers work on one player's flags and enforce the rule of a
 * SelectOne row: exactly one is set.
 */
#include "core/global.h"
#include "widgets/OptionRowHandler.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "gamestate/GameCommand.h"
#include "themes/Command.h"
#include "widgets/OptionRowHandlerConfig.h"
#include "widgets/OptionRowHandlerList.h"
#include "widgets/OptionRowHandlerLua.h"
#include "widgets/OptionRowHandlerSteps.h"
#include "widgets/OptionRowHandlerStepsType.h"
#include <memory>

// The base constructor runs this version even for a derived object, so a derived class has to call
// its own Init from its constructor.
void OptionRowHandler::Init()
{
	m_sParam = CStdString();
	m_vsReloadRowMessages.clear();
}

void OptionRowHandler::GetGameCommand( int iChoice, GameCommand &out ) const
{
	out.Init();
}

OptionRowHandler *MakeOptionRowHandler( const Command &cmd, OptionRowDefinition &defOut )
{
	const CStdString sKind = cmd.GetName();
	OptionRowHandler *pHand = nullptr;
	if( sKind == "list" )
		pHand = new OptionRowHandlerList;
	else if( sKind == "lua" )
		pHand = new OptionRowHandlerLua;
	else if( sKind == "conf" )
		pHand = new OptionRowHandlerConfig;
	else if( sKind == "stepstype" )
		pHand = new OptionRowHandlerStepsType;
	else if( sKind == "steps" )
		pHand = new OptionRowHandlerSteps;

	// Argument 0 is the kind word, so "list,Speed" has the expected 1 + 1 arguments. A wrong count
	// only warns; it does not end the call by itself.
	const int iMaxIndex = pHand ? 1 : 0;
	if( (int) cmd.m_vsArgs.size() != iMaxIndex + 1 )
		WarnIncorrectArgCount( cmd, iMaxIndex );
	if( pHand == nullptr )
		return nullptr;

	// Every kind needs its parameter; without one the caller's error names
	// the row.
	std::unique_ptr<OptionRowHandler> pOwned( pHand );
	const CStdString sParam = cmd.GetArg( 1 );
	if( sParam.empty() )
		return nullptr;
	// Held until loaded: a theme error raised by the load is thrown where a
	// caller catches it (tools, reloads), and must not leak the handler.
	pOwned->Load( defOut, sParam );
	return pOwned.release();
}

void OptionRowHandlerUtil::SelectExactlyOne( int iSelection, std::vector<bool> &vbSelectedOut )
{
	ASSERT_M( iSelection >= 0 && iSelection < (int) vbSelectedOut.size(),
		ssprintf( "%d/%u", iSelection, (unsigned) vbSelectedOut.size() ) );
	for( int j = 0; j < (int) vbSelectedOut.size(); ++j )
		vbSelectedOut[j] = j == iSelection;
}

int OptionRowHandlerUtil::GetOneSelection( const std::vector<bool> &vbSelected )
{
	int iRet = -1;
	for( unsigned i = 0; i < vbSelected.size(); ++i )
	{
		if( !vbSelected[i] )
			continue;
		// A second set flag stops here and a row with none stops after the loop, so the result is
		// a usable index.
		ASSERT( iRet == -1 );
		iRet = (int) i;
	}
	ASSERT( iRet != -1 );
	return iRet;
}

void OptionRowHandlerUtil::VerifySelected( SelectType st, const std::vector<bool> &vbSelected, const CStdString &sName )
{
	if( st != SELECT_ONE )
		return;
	int iNumSelected = 0;
	for( bool b: vbSelected )
		iNumSelected += b;
	ASSERT_M( !vbSelected.empty() && iNumSelected == 1,
		ssprintf( "%s: %i/%i", sName.c_str(), iNumSelected, (int) vbSelected.size() ) );
}

void OptionRowHandlerUtil::MakeEmptyRow( OptionRowDefinition &def, const CStdString &sRow )
{
	LOG->Warn( "Option row \"%s\" has no choices; it is shown disabled", sRow.c_str() );
	// The single empty choice gives the row one flag position, so index 0 can still be selected.
	def.choices.assign( 1, CStdString() );
	def.enabledForPlayers.clear();
	def.selectType = SELECT_ONE;
}
