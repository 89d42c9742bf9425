// Model files and animated textures, the model manager, skeletal animation
// and the model actor's drawing on the recording display.
#include "ActorFileTestSupport.h"
#include "actors/Model.h"
#include "actors/ModelManager.h"
#include "display/RageModelGeometry.h"
#include "display/RageTexture.h"

namespace
{
typedef RageDisplay_Recording Rec;

// Mesh 0 "skin": vertices on bones 1 and 2, one (index 3) named by no
// triangle, flags 3 on vertex 1.  Mesh 1 "rigid": all on bone 2.  Mesh 2
// "plain": material -1.  Bone 0 root with x keys 0 -> 10 over frames 0 -> 10
// and a 180 degree rest rotation key; bone 1 a child with no keys; bone 2's
// parent named in another case.
const char *const MODEL =
	"// MilkShape 3D ASCII\n"
	"\n"
	"Frames: 30\n"
	"Frame: 1\n"
	"\n"
	"Meshes: 3\n"
	"\"skin\" 0 0\n"
	"4\n"
	"0 0 0 0 0 0 1\n"
	"3 1 0 0 1 0 2\n"
	"0 0 1 0 0 1 1\n"
	"0 5 5 5 0 0 1\n"
	"1\n"
	"0 0 2\n"
	"1\n"
	"0 0 1 2 0 0 0 1\n"
	"\"rigid\" 0 0\n"
	"3\n"
	"0 0 0 0 0 0 2\n"
	"0 1 0 0 1 0 2\n"
	"0 0 1 0 0 1 2\n"
	"1\n"
	"0 0 1\n"
	"1\n"
	"0 0 1 2 0 0 0 1\n"
	"\"plain\" 0 -1\n"
	"3\n"
	"0 0 0 0 0 0 -1\n"
	"0 1 0 0 1 0 -1\n"
	"0 0 1 0 0 1 -1\n"
	"1\n"
	"0 0 1\n"
	"1\n"
	"0 0 1 2 0 0 0 1\n"
	"\n"
	"// between sections\n"
	"Materials: 1\n"
	"\"mat\"\n"
	"0.2 0.2 0.2 1\n"
	"0.8 0.6 0.4 1\n"
	"0 0 0 1\n"
	"0 0 0 1\n"
	"0\n"
	"1\n"
	"\"tex.png\"\n"
	"\"\"\n"
	"\n"
	"Bones: 3\n"
	"\"root\"\n"
	"\"\"\n"
	"8 0 0 0 0 0 0\n"
	"2\n"
	"0 0 0 0\n"
	"10 10 0 0\n"
	"0\n"
	"\"child\"\n"
	"\"root\"\n"
	"8 0 2 0 0 0 3.14159274\n"
	"0\n"
	"0\n"
	"\"other\"\n"
	"\"ROOT\"\n"
	"8 3 0 0 0 0 0\n"
	"1\n"
	"4 0 7 0\n"
	"2\n"
	"12.9 0 0 0\n"
	"30.5 0 0 0\n";

// Gives each test a ModelManager of its own, so reference counts and cached geometry start from
// nothing, and writes the model file with the one texture it names.
struct ModelTest: ActorFileFixture
{
	// Set by its initialiser before the constructor body runs, so it holds the manager from before
	// the swap.
	ModelManager *m_pOldModels = MODELMAN;
	ModelTest()
	{
		MODELMAN = new ModelManager;
		WriteImage( "m/tex.png", 8, 8 );
		Write( "m/model.txt", MODEL );
	}
	~ModelTest() override
	{
		// Deletes whatever MODELMAN points to now, which need not be the object made in the
		// constructor: a test may replace the manager but must leave a valid one behind. Models
		// local to a test body are gone by this point, so they have already handed back their
		// geometry.
		delete MODELMAN;
		MODELMAN = m_pOldModels;
	}
	// Works on a copy, so MODEL stays whole. A pattern that isn't found leaves the text unchanged,
	// so the patterns used in the tests must follow any edit of MODEL.
	static CStdString Replace( CStdString s, const CStdString &sFrom, const CStdString &sTo )
	{
		s.Replace( sFrom, sTo );
		return s;
	}
	// The result refers to the display's own list, which the next Clear or draw changes. Tests
	// that draw more than once copy it into a vector first.
	const std::vector<Rec::Draw> &DrawModel( Model &m )
	{
		m_Display->Clear();
		m.Draw();
		return m_Display->Draws();
	}
	void SetGlobal( Actor &a )
	{
		// lua_setglobal pops what PushSelf pushed, so the stack is level again when the state is
		// released.
		lua_State *L = LUA->Get();
		a.PushSelf( L );
		lua_setglobal( L, "m" );
		LUA->Release( L );
	}
};

// Load gets a single path here, and the meshes, the materials and the bones are each read from
// that same text, every reader passing over the sections meant for the others.
TEST_F( ModelTest, OneFileFeedsAllThreeReaders )
{
	Model m;
	m.Load( "/m/model.txt" );
	ASSERT_EQ( m.GetNumMeshes(), 3 );
	const std::vector<msMesh> &meshes = m.GetGeometry()->m_Meshes;
	// Where a mesh hangs on one bone as a whole, the bone index moves to the mesh and its vertices
	// get -1. "skin" mixes bones 1 and 2, so it is the other way round: -1 on the mesh and an
	// index on each vertex.
	EXPECT_EQ( meshes[1].nBoneIndex, 2 );
	EXPECT_EQ( meshes[1].Vertices[0].bone, -1 );
	EXPECT_EQ( meshes[0].nBoneIndex, -1 );
	EXPECT_EQ( meshes[0].Vertices[1].bone, 2 );
	// The leading 3 on this vertex's line sets the texture matrix scale to 0 on both axes, so a
	// scrolling texture doesn't move it.
	EXPECT_EQ( meshes[0].Vertices[1].TextureMatrixScale, RageVector2( 0, 0 ) );
	// Normals are built from the triangles, and no triangle names vertex 3, so its normal stays
	// zero.
	EXPECT_EQ( meshes[0].Vertices[3].n, RageVector3( 0, 0, 0 ) );
	EXPECT_EQ( meshes[2].nMaterialIndex, -1 );

	ASSERT_EQ( m.GetNumMaterials(), 1 );
	EXPECT_EQ( m.GetMaterial( 0 ).sName, "mat" );
	EXPECT_NE( m.GetMaterial( 0 ).diffuse.GetCurrentTexture(), nullptr );
	EXPECT_EQ( m.GetMaterial( 0 ).alpha.GetNumStates(), 0 );

	const ModelAnimation *pAnim = m.GetActiveAnimation();
	ASSERT_NE( pAnim, nullptr );
	ASSERT_EQ( pAnim->Bones.size(), 3u );
	// The file gives the angle in radians, 3.14159274; the bone stores degrees.
	EXPECT_NEAR( pAnim->Bones[1].Rotation.z, 180.0f, 1e-4 );
	EXPECT_EQ( pAnim->nTotalFrames, 30 );
	EXPECT_EQ( m.GetTotalFrames(), 30 );
	EXPECT_TRUE( m_Log.Text().find( "Parse error" ) == std::string::npos );

	Model upper; // the extension in capitals loads; others load nothing
	Write( "m/x.TXT", MODEL );
	upper.Load( "/m/x.TXT" );
	EXPECT_EQ( upper.GetNumMeshes(), 3 );
	Model other;
	Write( "m/x.obj", MODEL );
	other.Load( "/m/x.obj" );
	EXPECT_EQ( other.GetNumMeshes(), 0 );
	EXPECT_EQ( other.GetTotalFrames(), 0 );
}

TEST_F( ModelTest, BrokenFilesLeaveTheModelEmpty )
{
	// A comment is allowed between sections but not between two bones. The short material lacks
	// the two lines before its texture name, so that name turns up where a number is expected. The
	// first 200 characters end inside the third vertex of "rigid".
	struct Case { const char *szName; CStdString sText; const char *szError; };
	const Case aCases[] = {
		{ "comment inside", Replace( MODEL, "\"child\"\n", "// no\n\"child\"\n" ), "Parse error in \"/m/bad.txt\" at line" },
		{ "two mesh sections", CStdString( MODEL ) + "Meshes: 0\n", "Parse error" },
		{ "short material", Replace( MODEL, "0\n1\n\"tex.png\"", "\"tex.png\"" ), "Parse error" },
		{ "cut off", CStdString( MODEL ).substr( 0, 200 ), "Parse error" },
	};
	for( const Case &c : aCases )
	{
		// The log keeps growing through the loop and the cases share messages, so only a rise in
		// the count shows that this case reported its own error.
		const int iBefore = m_Log.Count( c.szError );
		Write( "m/bad.txt", c.sText );
		Model m;
		m.Load( "/m/bad.txt" );
		EXPECT_EQ( m.GetNumMeshes(), 0 ) << c.szName;
		EXPECT_TRUE( DrawModel( m ).empty() ) << c.szName;
		EXPECT_GT( m_Log.Count( c.szError ), iBefore ) << c.szName << ": " << m_Log.Text();
	}
	// The cases reuse one path with different text, so geometry left registered by one of them
	// could be handed to the next.
	EXPECT_EQ( MODELMAN->GetNumModels(), 0 );

	// A texture line without quotes: no texture and no message.
	Write( "m/noquote.txt", Replace( MODEL, "\"tex.png\"", "tex.png" ) );
	Model m;
	m.Load( "/m/noquote.txt" );
	ASSERT_EQ( m.GetNumMaterials(), 1 );
	EXPECT_EQ( m.GetMaterial( 0 ).diffuse.GetNumStates(), 0 );
	EXPECT_EQ( m.GetNumMeshes(), 3 );

	// Names are cut to fit.
	Write( "m/long.txt", Replace( MODEL, "\"rigid\"", "\"" + CStdString( 40, 'r' ) + "\"" ) );
	Model l;
	l.Load( "/m/long.txt" );
	ASSERT_EQ( l.GetNumMeshes(), 3 );
	// 31 of the 40 letters remain, with the terminating zero in place.
	EXPECT_EQ( strlen( l.GetGeometry()->m_Meshes[1].szName ), 31u );

	// A node naming only some of the three files loads nothing.
	std::unique_ptr<Actor> p = MakeXml( "m/node.xml", "<Model Meshes='model.txt'/>" );
	// The node still yields a Model actor, only an empty one; this check also makes the
	// static_cast below valid.
	ASSERT_NE( dynamic_cast<Model *>( p.get() ), nullptr );
	EXPECT_EQ( static_cast<Model *>( p.get() )->GetNumMeshes(), 0 );
	EXPECT_TRUE( m_Log.Has( "names only some of Meshes, Materials and Bones" ) );
}

TEST_F( ModelTest, AnimatedTextures )
{
	// No key in the ini asks for sphere mapping. It follows from the path, here the folder
	// "spheres"; two.ini lies outside it and stays plain.
	WriteImage( "m/spheres/a.png", 4, 4 );
	Write( "m/spheres/anim.ini", "[AnimatedTexture]\nFrame0000=a.png\nDelay0000=0.5\nFrame0001=a.png\n" );
	AnimatedTexture t;
	EXPECT_EQ( t.Load( "/m/spheres/anim.ini" ), "" );
	// Frame0001 has no delay to go with it, so the list of states ends after the first.
	EXPECT_EQ( t.GetNumStates(), 1 );
	EXPECT_TRUE( t.m_bSphereMapped );

	Write( "m/two.ini", "[AnimatedTexture]\nFrame0000=tex.png\nDelay0000=0.5\nFrame0001=tex.png\nDelay0001=0.5\nTexVelocityX=2\n" );
	AnimatedTexture two;
	EXPECT_EQ( two.Load( "/m/two.ini" ), "" );
	EXPECT_FALSE( two.m_bSphereMapped );
	// One update moves on by one state at most: 1.2 - 0.5 leaves 0.7 s in state 1, although that
	// is longer than the state's own 0.5 s.
	two.Update( 1.2f );
	EXPECT_EQ( two.GetState(), 1 );
	EXPECT_NEAR( two.GetSecondsIntoFrame(), 0.7f, 1e-5 );
	// Setting the time does wrap fully: 1.25 s in a 1 s loop is 0.25 s into state 0, and the
	// scroll offset is the velocity times that wrapped time.
	two.SetSecondsIntoAnimation( 1.25f );
	EXPECT_EQ( two.GetState(), 0 );
	EXPECT_NEAR( two.GetTextureTranslate().x, 2 * 0.25f, 1e-5 );

	Write( "m/none.ini", "[Other]\n" );
	AnimatedTexture none;
	// Load returns its error as text, and an empty string means success.
	EXPECT_NE( none.Load( "/m/none.ini" ).find( "doesn't contain a section called 'AnimatedTexture'" ), std::string::npos );
	EXPECT_EQ( none.GetNumStates(), 0 );
}

TEST_F( ModelTest, ManagerSharesCountsAndReportsLeaks )
{
	Write( "m/MODEL.txt", MODEL );
	CStdString sError;
	RageModelGeometry *a = MODELMAN->LoadMilkshapeAscii( "/m/model.txt", false, sError );
	RageModelGeometry *b = MODELMAN->LoadMilkshapeAscii( "/m/model.txt", false, sError );
	EXPECT_EQ( a, b );
	EXPECT_EQ( a->m_iRefCount, 2 );
	// Paths are compared with their case, so this is a second geometry with a count of its own.
	RageModelGeometry *c = MODELMAN->LoadMilkshapeAscii( "/m/MODEL.txt", false, sError );
	EXPECT_NE( a, c );
	MODELMAN->UnloadModel( b );
	EXPECT_EQ( a->m_iRefCount, 1 );
	// The count of c reaches 0 and its geometry is dropped at once, as the preference for keeping
	// unused models isn't set yet.
	MODELMAN->UnloadModel( c );
	EXPECT_EQ( MODELMAN->GetNumModels(), 1 );

	MODELMAN->SetPrefs( ModelManagerPrefs( true ) );
	// With the preference on, geometry stays registered at count 0, and the next load returns the
	// same object and counts it up from there.
	RageModelGeometry *d = MODELMAN->LoadMilkshapeAscii( "/m/MODEL.txt", false, sError );
	MODELMAN->UnloadModel( d );
	EXPECT_EQ( MODELMAN->LoadMilkshapeAscii( "/m/MODEL.txt", false, sError ), d );
	EXPECT_EQ( d->m_iRefCount, 1 );
	MODELMAN->UnloadModel( d ); // kept at 0: no report

	delete MODELMAN;
	// The fixture's destructor deletes MODELMAN again, so a live manager must take the place of
	// the deleted one. Only the first geometry was still in use, hence a single leak report.
	MODELMAN = new ModelManager;
	EXPECT_EQ( m_Log.Count( "MODELMAN LEAK" ), 1 );
	EXPECT_TRUE( m_Log.Has( "'/m/model.txt', RefCount = 1" ) );
}

TEST_F( ModelTest, AnimationClockAndBonePoses )
{
	Model m;
	m.Load( "/m/model.txt" );
	// Row 3 of a pose matrix holds the translation, so these read where a bone's origin ends up.
	const auto X = [&]( int iBone ) { return m.GetBonePoses()[iBone].mFinal.m[3][0]; };
	const auto Y = [&]( int iBone ) { return m.GetBonePoses()[iBone].mFinal.m[3][1]; };

	m.PlayAnimationFrame( "default", 1, 5 );
	// A step of 0 leaves the clock alone but works out the poses for the frame just set. Frame 5
	// lies halfway between the root's keys at 0 and 10, which gives x = 5.
	m.StepAnimation( 0 );
	EXPECT_FLOAT_EQ( X( 0 ), 5 );
	// The root's 5 doesn't reach this child either.
	EXPECT_FLOAT_EQ( X( 1 ), 0 );       // without keys: the rest pose
	EXPECT_FLOAT_EQ( Y( 1 ), 2 );
	EXPECT_FLOAT_EQ( X( 2 ), 3 );       // "ROOT" is not "root": a root bone
	EXPECT_FLOAT_EQ( Y( 2 ), 7 );       // its one position key at every frame
	// Frame 12 is past the last key, so the root holds that key's position.
	m.SetCurrentFrame( 12 );
	m.StepAnimation( 0 );
	EXPECT_FLOAT_EQ( X( 0 ), 10 );
	EXPECT_FLOAT_EQ( Y( 2 ), 7 );

	// 30 frames a second, wrapped once.
	m.SetCurrentFrame( 20 );
	// 20 + 0.5 * 30 = 35, and 35 - 30 = 5.
	m.StepAnimation( 0.5f );
	EXPECT_FLOAT_EQ( m.GetCurrentFrame(), 5 );
	m.SetCurrentFrame( 0 );
	m.StepAnimation( 2.0f );
	EXPECT_FLOAT_EQ( m.GetCurrentFrame(), 30 ); // 60 - 30: wrapped once only
	m.SetAnimationRate( -1 );
	// Running backwards, 30 - 2 * 30 = -30: a frame below zero isn't wrapped.
	m.StepAnimation( 2.0f );
	EXPECT_FLOAT_EQ( m.GetCurrentFrame(), -30 );

	// The skinned copy: vertex 2 of mesh 0 hangs on bone 1 (rest (0, 2, 0)
	// turned 180 degrees about z).
	m.SetAnimationRate( 1 );
	// The clock stands at -30 after the backward run, so it is put back before the pose is taken.
	m.SetCurrentFrame( 0 );
	m.StepAnimation( 0 );
	// Turning (0, 1, 0) by 180 degrees about z gives (0, -1, 0), and adding the bone's (0, 2, 0)
	// gives (0, 1, 0).
	const RageVector3 p = m.GetSkinnedMeshes()[0].Vertices[2].p;
	EXPECT_NEAR( p.x, 0, 1e-4 );
	EXPECT_NEAR( p.y, 1, 1e-4 );
	EXPECT_EQ( m.GetGeometry()->m_Meshes[0].Vertices[2].p, RageVector3( 0, 1, 0 ) ); // shared copy untouched
}

TEST_F( ModelTest, TwoModelsOfOneFileKeepTheirOwnSkinning )
{
	// Same skeleton, but the root's second key now lies at (-4, 6, 0), which makes a second
	// animation for the same meshes.
	Write( "m/other.txt", Replace( MODEL, "10 10 0 0\n", "10 -4 6 0\n" ) );
	Model alone;
	alone.Load( "/m/model.txt" );
	alone.LoadMilkshapeAsciiBones( "other", "/m/other.txt" );
	alone.PlayAnimationFrame( "other", 1, 7 );
	alone.StepAnimation( 0 );

	Model a, b;
	a.Load( "/m/model.txt" );
	b.Load( "/m/model.txt" );
	EXPECT_EQ( a.GetGeometry(), b.GetGeometry() );
	b.LoadMilkshapeAsciiBones( "other", "/m/other.txt" );
	b.PlayAnimationFrame( "other", 1, 7 );
	b.PlayAnimationFrame( "default", 1, 7 );
	// Playing "other", "default" and "other" again has to end in the same skin as playing "other"
	// once, so a switch may leave nothing behind that adds up.
	b.PlayAnimationFrame( "other", 1, 7 ); // a second switch
	// b is skinned before a although both use one geometry, so anything b wrote into it would show
	// in a's vertices below.
	b.StepAnimation( 0 );
	a.PlayAnimationFrame( "default", 1, 7 );
	a.StepAnimation( 0 );

	Model ref;
	ref.Load( "/m/model.txt" );
	ref.PlayAnimationFrame( "default", 1, 7 );
	ref.StepAnimation( 0 );
	for( size_t j = 0; j < 4; ++j )
	{
		EXPECT_EQ( a.GetSkinnedMeshes()[0].Vertices[j].p, ref.GetSkinnedMeshes()[0].Vertices[j].p ) << j;
		EXPECT_EQ( b.GetSkinnedMeshes()[0].Vertices[j].p, alone.GetSkinnedMeshes()[0].Vertices[j].p ) << j;
	}
}

TEST_F( ModelTest, DrawPassesAndMaterials )
{
	Model m;
	m.Load( "/m/model.txt" );
	m.StepAnimation( 0 );
	const unsigned iTex = m.GetMaterial( 0 ).diffuse.GetCurrentTexture()->GetTextureHandle();

	// One draw per mesh, in mesh order. The first two meshes use material 0.
	std::vector<Rec::Draw> d = DrawModel( m );
	ASSERT_EQ( d.size(), 3u );
	for( const Rec::Draw &draw : d )
		EXPECT_EQ( draw.kind, Rec::DRAW_COMPILED_GEOMETRY );
	EXPECT_EQ( d[0].state.aTextures[0], iTex );
	EXPECT_EQ( d[0].state.materialDiffuse, RageColor( 0.8f, 0.6f, 0.4f, 1 ) );
	EXPECT_EQ( d[2].state.aTextures[0], 0u ); // material -1: grey, untextured
	EXPECT_EQ( d[2].state.materialDiffuse, RageColor( 0.7f, 0.7f, 0.7f, 1 ) );
	// The model draws from the copy it skins itself, not from the geometry it shares with other
	// models.
	EXPECT_EQ( d[0].pGeometry, m.GetSkinnedGeometry() );

	// Both alphas are above zero but too small to count as visible, so neither the diffuse nor the
	// glow pass runs.
	m.SetDiffuseAlpha( 0.0005f );
	m.SetGlow( RageColor( 1, 1, 1, 0.0005f ) );
	EXPECT_TRUE( DrawModel( m ).empty() );
	// With only the glow visible there is one glow pass, and the glow colour takes the place of
	// the material's diffuse colour.
	m.SetDiffuseAlpha( 0 );
	m.SetGlow( RageColor( 1, 0, 0, 0.5f ) );
	d = DrawModel( m );
	ASSERT_EQ( d.size(), 3u );
	for( const Rec::Draw &draw : d )
		EXPECT_EQ( draw.state.textureMode, Rec::TEXMODE_GLOW );
	EXPECT_EQ( d[0].state.materialDiffuse, RageColor( 1, 0, 0, 0.5f ) );

	// Cel shading: outline pass then fill pass, or the reverse on top.
	m.SetCelShaded( true );
	m.m_iPolygonMode = 1;
	m.m_fLineWidth = 2;
	m.SetOutlineColor( RageColor( 0, 0, 1, 1 ) );
	d = DrawModel( m );
	// Three meshes in two passes, so 0 to 2 belong to the first pass and 3 to 5 to the second. The
	// outline is drawn in glow mode, which gives it one flat colour, with lines wider than the
	// model's own 2.
	ASSERT_EQ( d.size(), 6u );
	EXPECT_EQ( d[0].state.fLineWidth, 6 );
	EXPECT_EQ( d[0].state.textureMode, Rec::TEXMODE_GLOW );
	EXPECT_EQ( d[3].state.fLineWidth, 2 );
	EXPECT_EQ( d[3].state.textureMode, Rec::TEXMODE_MODULATE );
	m.SetOutlinesOnTop( true );
	d = DrawModel( m );
	ASSERT_EQ( d.size(), 6u );
	EXPECT_EQ( d[0].state.fLineWidth, 2 );
	EXPECT_EQ( d[5].state.fLineWidth, 6 );
	// The glow set above was red, so the outline colour ends up in the actor's own state and not
	// just in the draw.
	EXPECT_EQ( m.GetCurrentState().glow, RageColor( 0, 0, 1, 1 ) );
	EXPECT_EQ( m.GetCurrentState().diffuse[0].a, 0 );
}

TEST_F( ModelTest, LuaMethodsScrollingAndReplacementTextures )
{
	Write( "m/scroll.ini", "[AnimatedTexture]\nFrame0000=tex.png\nDelay0000=1\nTexOffsetX=0.25\n" );
	Write( "m/scroll.txt", Replace( MODEL, "\"tex.png\"", "\"scroll.ini\"" ) );
	WriteImage( "m/other.png", 4, 4 );
	Model m;
	m.Load( "/m/scroll.txt" );
	m.StepAnimation( 0 );
	Sprite s;
	s.Load( RageTextureID( "/m/other.png" ) );
	SetGlobal( m );
	lua_State *L = LUA->Get();
	s.PushSelf( L );
	lua_setglobal( L, "s" );
	LUA->Release( L );

	std::vector<Rec::Draw> d = DrawModel( m );
	// Row 3 of the texture matrix holds the scroll offset. Meshes 0 and 1 share the material, so
	// both show the ini's 0.25.
	EXPECT_FLOAT_EQ( d[0].texture.m[3][0], 0.25f );
	EXPECT_FLOAT_EQ( d[1].texture.m[3][0], 0.25f );
	// The index names a mesh, not a material: mesh 0 gets the new texture without any scrolling,
	// while mesh 1 keeps the animated one.
	EXPECT_EQ( Eval( "m:SetTexture(0, s:GetTexture())" ), "nil" );
	d = DrawModel( m );
	EXPECT_FLOAT_EQ( d[0].texture.m[3][0], 0 );
	EXPECT_EQ( d[0].state.aTextures[0], s.GetTexture()->GetTextureHandle() );
	EXPECT_FLOAT_EQ( d[1].texture.m[3][0], 0.25f );
	// The sprite and the model each hold a reference; ResetTexture gives the model's back.
	EXPECT_EQ( s.GetTexture()->GetRefCount(), 2 );
	Eval( "m:ResetTexture(0)" );
	EXPECT_EQ( s.GetTexture()->GetRefCount(), 1 );

	// An index past the three meshes, a number where a texture belongs, a state the one-frame
	// texture lacks, and a negative index. Eval hands a Lua error back as text that begins with
	// "error".
	for( const char *szBad : { "m:SetTexture(5, s:GetTexture())", "m:SetTexture(0, 3)", "m:setstateone(0, 1)", "m:SetTextureScale(-1, 1, 1)" } )
		EXPECT_EQ( Eval( szBad ).find( "error" ), 0u ) << szBad;

	m.EnableAnimation( true );
	// The Lua method stops the material's textures but leaves the actor's own animation flag
	// alone.
	Eval( "m:animate(false)" );
	EXPECT_FALSE( m.GetMaterial( 0 ).diffuse.m_bAnimating );
	EXPECT_TRUE( m.IsAnimating() );
	EXPECT_EQ( Eval( "return m:GetTotalFrames()" ), "30" );
	EXPECT_EQ( Eval( "m:playanimationframe('default', 2, 4) return m:GetCurrentFrame()" ), "4" );
	s.UnloadTexture();
}
}
