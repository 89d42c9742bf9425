/*
 * Splits command text into commands and arguments, and evaluates an argument as Lua when it is
 * converted. ParseCommands cuts at the semicolons and has each Command cut its own piece at the
 * commas. The pieces stay plain text until an Arg conversion runs them.
 */
#include "core/global.h"
#include "themes/Command.h"
#include "themes/LuaHelpers.h"
#include "arch/Dialog/Dialog.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include <set>

Command::Arg::operator CStdString() const
{
	// The helper rewrites its argument in place, so it gets a copy and s stays as written.
	CStdString sValue = s;
	LuaHelpers::RunAtExpressionS( sValue );
	return sValue;
}

Command::Arg::operator float() const
{
	CStdString sExpression = s;
	LuaHelpers::PrepareExpression( sExpression );
	return LuaHelpers::RunExpressionF( sExpression );
}

Command::Arg::operator int() const
{
	// Goes through the float conversion: "7/2" gives 3.5, then 3.
	return (int) (float) *this;
}

Command::Arg::operator bool() const
{
	return (float) *this != 0;
}

void Command::Load( const CStdString &sCommand )
{
	m_vsArgs.clear();
	// Empty pieces are kept so that later arguments hold their places: "x,,5" has 5 at index 2.
	SplitString( sCommand, ",", m_vsArgs, false );
}

CStdString Command::GetName() const
{
	if( m_vsArgs.empty() )
		return CStdString();
	return m_vsArgs[0].ToLower();
}

Command::Arg Command::GetArg( unsigned iIndex ) const
{
	Arg a;
	if( iIndex < m_vsArgs.size() )
		a.s = m_vsArgs[iIndex];
	return a;
}

CStdString Command::ToString() const
{
	return JoinStrings( ",", m_vsArgs );
}

void ParseCommands( const CStdString &sCommands, Commands &vOut )
{
	std::vector<CStdString> vsCommands;
	SplitString( sCommands, ";", vsCommands, true );
	vOut.v.resize( vsCommands.size() );
	for( size_t i = 0; i < vsCommands.size(); ++i )
		vOut.v[i].Load( vsCommands[i] );
}

Commands ParseCommands( const CStdString &sCommands )
{
	Commands vOut;
	ParseCommands( sCommands, vOut );
	return vOut;
}

void WarnIncorrectArgCount( const Command &command, int iMaxIndexAccessed )
{
	// A command in a metric or actor file runs again and again; one report
	// per command text is enough.
	static std::set<CStdString> s_Warned;
	const CStdString sCommand = command.ToString();
	// The second member is false when the text was already in the set.
	if( !s_Warned.insert( sCommand ).second )
		return;
	const CStdString sError = ssprintf( "Actor::HandleCommand: Wrong number of arguments in command '%s'.  Expected %d but there are %u.",
		sCommand.c_str(), iMaxIndexAccessed + 1, (unsigned) command.m_vsArgs.size() );
	LOG->Warn( "%s", sError.c_str() );
	Dialog::OK( sError, "INCORRECT_ARG_COUNT" );
}
