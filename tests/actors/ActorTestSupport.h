#ifndef ACTOR_TEST_SUPPORT_H
#define ACTOR_TEST_SUPPORT_H

// What actor tests stand on: a Lua state, a message bus and a recording
// display of their own, the system messages shown, and an actor that draws
// one quad of its size in its diffuse colours.

#include "actors/Actor.h"
#include "actors/ActorFrame.h"
#include "core/RandomGenerator.h"
#include "display/RageDisplay.h"
#include "display/RageShaderProgram.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"
#include "../themes/LuaTestSupport.h"
#include "ScopedDisplay.h"
#include <gtest/gtest.h>
#include <vector>

class TestQuad: public Actor
{
public:
	explicit TestQuad( float fWidth = 100, float fHeight = 100, const CStdString &sName = "" )
	{
		SetWidth( fWidth );
		SetHeight( fHeight );
		SetName( sName );
	}
	void DrawPrimitives() override
	{
		SetGlobalRenderStates();
		SetTextureRenderStates();
		if( GetShaderProgram() )
			DISPLAY->SetShader( GetShaderProgram() );
		const TweenState &s = DestTweenState(); // the state being drawn
		const float w = GetUnzoomedWidth() / 2, h = GetUnzoomedHeight() / 2;
		RageSpriteVertex v[4];
		const float aPos[4][2] = { { -w, -h }, { -w, h }, { w, h }, { w, -h } };
		const int aCorner[4] = { 0, 2, 3, 1 }; // TL, BL, BR, TR
		for( int i = 0; i < 4; ++i )
		{
			v[i].p = RageVector3( aPos[i][0], aPos[i][1], 0 );
			v[i].c = s.diffuse[aCorner[i]];
		}
		DISPLAY->DrawQuads( v, 4 );
		if( GetShaderProgram() )
			DISPLAY->ClearShader();
	}
};

struct ActorFixture: LuaFixture, testing::Test
{
	ScopedRecordingDisplay m_Display;
	std::unique_ptr<MessageManager> m_pMessages{ new MessageManager };

	static std::vector<CStdString> &SystemMessages()
	{
		static std::vector<CStdString> v;
		return v;
	}
	static void OnSystemMessage( const CStdString &s ) { SystemMessages().push_back( s ); }

	ActorFixture()
	{
		SystemMessages().clear();
		ThemeManager::SetSystemMessageNoAnimateHook( &OnSystemMessage );
		Actor::SetMusicTime( 0, 0 );
		g_RandomNumberGenerator.Seed( 1 );
		// DISPLAY exists now: publish it.
		LUA->ResetState();
	}
	~ActorFixture() override
	{
		ThemeManager::SetSystemMessageNoAnimateHook( nullptr );
	}

	// Steps of 1/16 s, exact in binary.
	static void Step( Actor &a, int iSteps = 1 )
	{
		for( int i = 0; i < iSteps; ++i )
			a.Update( 1.0f / 16 );
	}
	// Draws the actor alone and returns the recording.
	CStdString DrawDump( Actor &a )
	{
		m_Display->Clear();
		a.Draw();
		return m_Display->Dump();
	}
	// The colour of the first vertex of the last draw.
	RageColor LastDrawColor() const
	{
		const auto &draws = m_Display->Draws();
		if( draws.empty() )
			return RageColor( -1, -1, -1, -1 );
		const PackedColor &c = draws.back().aVertices[0].c;
		return RageColor( c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f );
	}
	// Runs Lua with the actor as the global "a".
	std::string EvalOn( Actor &a, const std::string &sChunk )
	{
		lua_State *L = LUA->Get();
		a.PushSelf( L );
		lua_setglobal( L, "a" );
		LUA->Release( L );
		return Eval( sChunk );
	}
};

#endif
