// The fixed scene: its table of sizes, positions, masses and colours, the handles that own every
// physics object, and the functions that build and release the world. No graphics here.
#pragma once

#include <btBulletDynamicsCommon.h>

class DebugDrawer;

// Scene table. Width runs along x, height along y, depth along z; units are metres and kilograms.
extern const float sphereRadius;
extern const float sphereMass;
extern const float spherePosX, spherePosY, spherePosZ;

extern const float boxSize;  // edge length on all three axes
extern const float boxMass;
extern const float boxPosX, boxPosY, boxPosZ;

extern const float floorWidth, floorHeight, floorDepth;
extern const float floorPosX, floorPosY, floorPosZ;

extern const float firstPlatformWidth, firstPlatformHeight, firstPlatformDepth;
extern const float firstPlatformPosX, firstPlatformPosY, firstPlatformPosZ;

extern const float secondPlatformWidth, secondPlatformHeight, secondPlatformDepth;
extern const float secondPlatformPosX, secondPlatformPosY, secondPlatformPosZ;

// Front diffuse materials (RGBA).
extern const float sphereMaterialDiffuse[4];
extern const float boxMaterialDiffuse[4];
extern const float floorMaterialDiffuse[4];
extern const float platformMaterialDiffuse[4];
extern const float colliderMaterialDiffuse[4];

// Each handle owns the object it points to, from initPhysics to cleanUp.
extern btDefaultCollisionConfiguration* collisionConfiguration;
extern btCollisionDispatcher* dispatcher;
extern btDbvtBroadphase* overlappingPairCache;
extern btSequentialImpulseConstraintSolver* solver;
extern btDiscreteDynamicsWorld* world;

extern btSphereShape* sphereShape;
extern btDefaultMotionState* sphereMotionState;
extern btRigidBody* sphereRigidBody;

extern btBoxShape* boxShape;
extern btDefaultMotionState* boxMotionState;
extern btRigidBody* boxRigidBody;

extern btBoxShape* floorShape;
extern btDefaultMotionState* floorMotionState;
extern btRigidBody* floorRigidBody;

extern btBoxShape* firstPlatformShape;
extern btDefaultMotionState* firstPlatformMotionState;
extern btRigidBody* firstPlatformRigidBody;

extern btBoxShape* secondPlatformShape;
extern btDefaultMotionState* secondPlatformMotionState;
extern btRigidBody* secondPlatformRigidBody;

// The one-shot trigger; it owns its sphere shape. Null once it has fired.
extern btCollisionObject* explosion;

extern DebugDrawer* debugDrawer;

// Builds the world, the collider drawer, the five bodies and the trigger. Called once.
void initPhysics();

// Releases everything initPhysics built that is still owned by a handle.
void cleanUp();
