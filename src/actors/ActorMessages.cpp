// The named commands of Actor, the messages that trigger them, and the
// actor's shader program.
#include "core/global.h"
#include "actors/Actor.h"
#include "arch/Dialog/Dialog.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageDisplay.h"
#include "display/RageShaderProgram.h"
#include "files/RageFile.h"
#include "themes/LuaHelpers.h"
#include "themes/LuaManager.h"
#include "themes/LuaReference.h"
#include <lua.hpp>
#include <set>
#include <utility>

namespace
{
// Errors already reported, by the failing function and the error text: a
// command that fails every frame is reported once, not every frame.
std::set<std::pair<const void *, CStdString>> g_ReportedErrors;
}

// A message is played as the command of the same name. This works because AddCommand strips the
// "Message" suffix from the key, so the message "Foo" finds what was defined as "FooMessage".
void Actor::HandleMessage( const CStdString &sMessage )
{
	PlayCommand( sMessage, nullptr );
}

void Actor::PlayCommand( const CStdString &sCommandName, Actor *pParent )
{
	// m_pRare is made on demand through GetRare, so an actor without it has no commands.
	if( !m_pRare )
		return;
	auto it = m_pRare->mapNameToCommands.find( sCommandName );
	if( it == m_pRare->mapNameToCommands.end() )
		return;
	// The command may replace itself in the map while it runs.
	const apActorCommands cmds = it->second;
	RunCommands( *cmds, pParent );
}

// Expects the function on top of the stack and calls it with two arguments, the actor and its
// parent or nil, and no results.
void Actor::CallCommandFunction( lua_State *L, Actor *pParent )
{
	// Taken before the call, which removes the function from the stack. It serves only as a key
	// for the reported errors.
	const void *pFunction = lua_topointer( L, -1 );
	PushSelf( L );
	if( pParent )
		pParent->PushSelf( L );
	else
		lua_pushnil( L );
	CStdString sError;
	if( LuaHelpers::RunScriptOnStack( L, sError, 2, 0 ) )
		return;
	// The insert fails for a pair already present. The same function failing with a different text
	// is reported again.
	if( !g_ReportedErrors.insert( std::make_pair( pFunction, sError ) ).second )
		return;
	const CStdString sName = m_sName.empty() ? GetTypeName() : m_sName;
	LuaHelpers::ReportScriptError( ssprintf( "Error playing command%s%s: %s",
		sName.empty() ? "" : " on ", sName.c_str(), sError.c_str() ) );
}

void Actor::RunCommands( const LuaReference &cmds, Actor *pParent )
{
	lua_State *L = LUA->Get();
	const int iTop = lua_gettop( L );
	cmds.PushSelf( L );
	// Lua's "addcommand" can store nil: report it like any failing command.
	if( lua_isnil( L, -1 ) )
		LuaHelpers::ReportScriptError( "Error playing command on " + m_sName + ": the command is nil" );
	else
		CallCommandFunction( L, pParent );
	// Restoring the top also removes the nil that the error branch leaves behind, so the shared
	// state is released balanced.
	lua_settop( L, iTop );
	LUA->Release( L );
}

void Actor::RunCommands( const CStdString &sCommands )
{
	const ActorCommands cmds( sCommands );
	RunCommands( cmds, nullptr );
}

void Actor::AddCommand( const CStdString &sName, const apActorCommands &cmds )
{
	if( HasCommand( sName ) )
		Dialog::OK( m_sName + "'s command '" + sName + "' defined twice", "COMMAND_DEFINED_TWICE" );

	CStdString sKey = sName;
	if( sName.size() >= 7 && sName.Right( 7 ) == "Message" )
	{
		sKey = sName.Left( sName.size() - 7 );
		// An actor already subscribed is not subscribed a second time. Either way the command is
		// stored below, and the last definition wins.
		if( MESSAGEMAN && MESSAGEMAN->IsSubscribed( this, sKey ) )
			Dialog::OK( m_sName + "'s message '" + sKey + "' defined twice", "COMMAND_DEFINED_TWICE" );
		else
			SubscribeToMessage( sKey );
	}
	GetRare().mapNameToCommands[sKey] = cmds;
}

const apActorCommands &Actor::GetCommand( const CStdString &sName ) const
{
	if( !m_pRare || m_pRare->mapNameToCommands.find( sName ) == m_pRare->mapNameToCommands.end() )
		FAIL_M( ssprintf( "The command '%s' doesn't exist!", sName.c_str() ) );
	return m_pRare->mapNameToCommands.find( sName )->second;
}

void Actor::SubscribeToMessage( const CStdString &sMessageName )
{
	if( !MESSAGEMAN )
		return;
	MESSAGEMAN->Subscribe( this, sMessageName );
	// Recorded so that UnsubscribeAll can undo it; without a message manager nothing is recorded.
	GetRare().vsSubscribedTo.push_back( sMessageName );
}

void Actor::UnsubscribeAll()
{
	if( !m_pRare )
		return;
	if( MESSAGEMAN )
		for( const CStdString &s: m_pRare->vsSubscribedTo )
			MESSAGEMAN->Unsubscribe( this, s );
	m_pRare->vsSubscribedTo.clear();
}

// Measures by running the commands on a scratch actor and reading its remaining tween time, so two
// queued tweens of 1 and 0.5 seconds give 1.5. Other effects of the command function really
// happen.
float Actor::GetCommandsLengthSeconds( const apActorCommands &cmds )
{
	Actor temp;
	temp.RunCommands( *cmds, nullptr );
	return temp.GetTweenTimeLeft();
}

void Actor::ClearShader()
{
	if( m_pShader && DISPLAY )
		DISPLAY->ShaderRelease( m_pShader );
	m_pShader = nullptr;
}

void Actor::SetShaderProgram( RageShaderProgram *pProgram )
{
	// Setting the current program again must not reach ClearShader, which would release this
	// actor's reference before a new one is taken. Null on an actor without a shader also ends
	// here silently; on one with a shader it warns and keeps the old program.
	if( pProgram == m_pShader )
		return;
	if( pProgram == nullptr )
	{
		const char *szError = "Actor::SetShaderProgram attempted to set null shader";
		if( LOG )
			LOG->Warn( "%s", szError );
		Dialog::OK( szError );
		return;
	}
	ClearShader();
	m_pShader = DISPLAY->ShaderAddRef( pProgram );
}

void Actor::LoadShader( const CStdString &sVertexPath, const CStdString &sFragmentPath )
{
	// The old program goes first, so a failed load leaves the actor with no shader, not with the
	// previous one.
	ClearShader();
	if( sVertexPath.empty() && sFragmentPath.empty() )
		return;
	if( LOG )
		LOG->Trace( "Actor::LoadShader( %s, %s )", sVertexPath.c_str(), sFragmentPath.c_str() );

	CStdString asSource[2];
	const CStdString *asPath[2] = { &sVertexPath, &sFragmentPath };
	for( int i = 0; i < 2; ++i )
	{
		// An empty path is allowed when the other is given; its source is passed on as an empty
		// string.
		if( asPath[i]->empty() )
			continue;
		RageFile f;
		if( !f.Open( *asPath[i] ) || f.Read( asSource[i], -1 ) < 0 )
		{
			const CStdString sError = ssprintf( "Actor::LoadShader Could not open \"%s\": %s",
				asPath[i]->c_str(), f.GetError().c_str() );
			if( LOG )
				LOG->Warn( "%s", sError.c_str() );
			Dialog::OK( sError );
			return;
		}
	}
	if( DISPLAY )
		m_pShader = DISPLAY->CreateShaderProgram( asSource[0], sVertexPath, asSource[1], sFragmentPath );
}
