#ifndef ACTOR_FRAME_H
#define ACTOR_FRAME_H

// An actor holding other actors: it updates them with its own (rate-scaled)
// time, draws them inside its transform (optionally in a camera of its own
// and with lighting), forwards colour and z states to them, and runs
// commands on them. It owns its children only when told to
// (ActorFrameAutoDeleteChildren); screens and widgets add members they own.

#include "actors/Actor.h"
#include "themes/LuaReference.h"
#include <memory>
#include <vector>

class ActorFrame: public Actor
{
public:
	ActorFrame();
	ActorFrame( const ActorFrame & ) = delete;
	~ActorFrame() override;

	void InitState() override;
	void DrawPrimitives() override;
	void UpdateInternal( float fDeltaTime ) override;
	void SetBaseAlpha( float f ) override;
	void SetDiffuse( const RageColor &c ) override;
	void SetDiffuseAlpha( float f ) override;
	void FinishTweening() override;
	void HurryTweening( float fFactor ) override;
	float GetTweenTimeLeft() const override;
	void SetZTestMode( ZTestMode mode ) override;
	void SetZWrite( bool b ) override;
	void PushSelf( lua_State *L ) override;
	void PlayCommand( const CStdString &sCommandName, Actor *pParent = nullptr ) override;
	void RunCommands( const LuaReference &cmds, Actor *pParent = nullptr ) override;
	void RunCommandsOnLeaves( const LuaReference &cmds, Actor *pParent = nullptr ) override;
	void RunCommands( const CStdString &sCommands ) override;
	using Actor::RunCommands;
	using Actor::SetZTestMode;
	void SetUpdateRate( float fRate ) override { m_fUpdateRate = fRate; }
	Actor *GetChild( const CStdString &sName ) override;
	int GetNumChildren() const override { return (int) m_SubActors.size(); }
	// The later prefetch stages of a frame (see Actor::PrefetchForUpdate):
	// its child list (and for an update the update function read after
	// the loop), the list's contents, the children's first lines.
	void PrefetchChildList( bool bForDraw ) const
	{
		__builtin_prefetch( &m_SubActors );
		if( !bForDraw )
			__builtin_prefetch( &m_UpdateFunction );
	}
	void PrefetchChildPointers() const;
	// The first stage for each child: for an update or a draw. For an
	// update of the first children it also loads where a frame keeps its
	// child list (a draw loads it for every child): their own children
	// are visited first, before a stage of this frame's loop could reach
	// them.
	void PrefetchChildren( bool bForDraw ) const;
	// The next, once those lines are in: what the children's tweens read,
	// and the first children's child pointers, if they are frames.
	void PrefetchChildrenTweens() const;

	virtual void AddChild( Actor *pActor );
	virtual void RemoveChild( Actor *pActor );
	virtual void RunCommandsOnChildren( const LuaReference &cmds );
	virtual void SetPropagateCommands( bool b ) { m_bPropagateCommands = b; }
	virtual void SetPropagateShaders( bool b ) { m_bPropagateShaders = b; }
	bool GetPropagateShaders() const { return m_bPropagateShaders; }

	void MoveToHead( Actor *pActor );
	void MoveToTail( Actor *pActor );
	// Stable: equal draw orders keep their order.
	void SortByDrawOrder();
	void RemoveAllChildren() { m_SubActors.clear(); NoteTreeChanged(); }
	void DeleteAllChildren();
	Actor *GetChildAt( int i ) const;
	const std::vector<Actor *> &GetChildren() const { return m_SubActors; }
	void SetDrawByZPosition( bool b ) { m_bDrawByZPosition = b; }
	bool GetDrawByZPosition() const { return m_bDrawByZPosition; }
	void SetUpdateFunction( const LuaReference &ref ) { m_UpdateFunction = ref; m_bUpdateFunctionFailed = false; }
	void SetDrawFunction( const LuaReference &ref ) { m_DrawFunction = ref; }
	const LuaReference &GetDrawFunction() const { return m_DrawFunction; }
	bool GetPropagateCommands() const { return m_bPropagateCommands; }
	bool GetDeletesChildren() const { return m_bDeleteChildren; }
	float GetUpdateRate() const { return m_fUpdateRate; }

	// -1: no camera of its own.
	void SetFOV( float f ) { m_fFOV = f; }
	float GetFOV() const { return m_fFOV; }
	void SetVanishPoint( float x, float y ) { m_fVanishX = x; m_fVanishY = y; }
	void SetVanishX( float x ) { m_fVanishX = x; }
	void SetVanishY( float y ) { m_fVanishY = y; }
	void SetFarDist( float f ) { m_fFarDist = f; }
	void SetCustomLighting( bool bOverride, bool bLighting ) { m_bOverrideLighting = bOverride; m_bLighting = bLighting; }

	void LoadFromNode( const CStdString &sDir, const XmlNode *pNode ) override;
	void LoadChildrenFromNode( const CStdString &sDir, const XmlNode *pNode );

	// How a child node of an actor file becomes an actor (the actor-file
	// loader installs it); without one, children are not loaded.
	typedef Actor *(*LoadChildFn)( const CStdString &sDir, const XmlNode *pNode );
	static void SetLoadChildFn( LoadChildFn pfn );
	// Whether this thread is inside a walk over a flattened tree (see
	// VisitChildren).
	static bool IsInWalk();

protected:
	// What an update reads first, together.
	std::vector<Actor *> m_SubActors;
	float m_fUpdateRate = 1;
	bool m_bPropagateCommands = false;
	bool m_bPropagateShaders = false;
	bool m_bDeleteChildren = false;
	bool m_bDrawByZPosition = false;
	float m_fFOV = -1;
	bool m_bOverrideLighting = false;
	bool m_bLighting = false;
	LuaReference m_UpdateFunction;
	LuaReference m_DrawFunction;
	float m_fVanishX, m_fVanishY;
	float m_fFarDist = 1000;

private:
	// Visits the children (for a draw or an update). The outermost frame
	// visited on a thread starts a walk over its tree: once the tree stood
	// still between two visits it is flattened, and a large one is then
	// walked in that order, its actors loaded well ahead of their visit.
	template<bool bForDraw, class Visit>
	void VisitChildren( const std::vector<Actor *> &v, Visit visit );
	bool StartWalk();
	bool m_bUpdateFunctionFailed = false;
	std::vector<Actor *> m_DrawOrderScratch;
	struct WalkList;
	std::unique_ptr<WalkList> m_pWalkList;
};

#endif
