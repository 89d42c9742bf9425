#ifndef MODEL_ANIMATION_H
#define MODEL_ANIMATION_H
// A keyframed skeleton read from the "Bones:" section of a Milkshape 3D
// ASCII file, and the evaluation of its bones at a frame.  Rotations are
// kept in degrees; key times are in frames (30 a second).
#include "core/global.h"
#include "core/RageTypes.h"
#include <vector>

class RageFileBasic;

struct AnimationBone
{
	struct PositionKey { float fTime; RageVector3 Position; };
	struct RotationKey { float fTime; RageVector3 Rotation; };

	int nFlags = 0;
	CStdString sName;       // at most 31 characters
	CStdString sParentName; // empty: a root bone
	RageVector3 Position{ 0, 0, 0 };
	RageVector3 Rotation{ 0, 0, 0 };
	std::vector<PositionKey> PositionKeys;
	std::vector<RotationKey> RotationKeys;
};

// The pose of one bone of the active animation.
struct BonePose
{
	RageMatrix mRelative;      // rest, relative to the parent
	RageMatrix mAbsolute;      // rest, in model space
	RageMatrix mRelativeFinal; // posed, relative to the parent
	RageMatrix mFinal;         // posed, in model space
};

class ModelAnimation
{
public:
	// "" when read; otherwise the error text, and the animation is left
	// without bones.  A source without "Bones:" gives no bones.
	CStdString LoadMilkshapeAsciiBones( const CStdString &sAniName, const CStdString &sPath );
	CStdString LoadMilkshapeAsciiBones( RageFileBasic &f, const CStdString &sAniName, const CStdString &sPath );

	int FindBoneByName( const CStdString &sName ) const;
	// Rest matrices of every bone, parents first (a bone whose parent comes
	// later in the list counts its parent as not yet posed: a root).
	void InitPoses( std::vector<BonePose> &vPoses ) const;
	void UpdateBones( float fFrame, std::vector<BonePose> &vPoses ) const;

	CStdString m_sName;
	std::vector<AnimationBone> Bones;
	int nTotalFrames = 0;

	// Radians in the file, degrees here: a float just below 180/pi.
	static constexpr double RADIANS_TO_DEGREES = 57.2957763671875;

private:
	// The parent's index when it comes before iBone, else -1.
	int ParentOf( int iBone ) const;
};

#endif
